// The whole-buffer commands on a 65535-line text: read (the whole listing), move of half the
// buffer, delete of every line and the reformat of a 20000-line paragraph, each timed and
// printed as a ratio to loading the file it works on. Also the memory the buffer holds.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "buffer/line_buffer.h"
#include "edit/call_undo.h"
#include "shell/spelling.h"
#include "edit/line_commands.h"
#include "edit/read_lines.h"
#include "edit/reformat.h"
#include "files/load.h"
#include "files/save.h"
#include "platform/wait.h"
#include "shell/find_replace.h"
#include "shell/settings.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

double seconds_of(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void write_file(const char* name, int lines, bool paragraph) {
  std::ofstream out(name, std::ios::binary);
  for (int i = 0; i < lines; ++i) {
    char line[100];
    std::snprintf(line, sizeof line, "%05d the quick brown fox jumps over the lazy dog and keeps on running%s", i,
                  paragraph ? "" : ".");
    out << line << "\r\n";
  }
}

// Loads name, then times the command with the caller's answers in keys.
double load(Rig& rig, const char* name) {
  call.settings.message_file.assign(name);
  const double t = seconds_of([] { load_file(false); });
  rig.local.clear();
  return t;
}

}  // namespace

int main() {
  ScratchDir dir;
  write_file("BIG.TXT", 65535, false);
  write_file("PARA.TXT", 20000, true);
  int failures = 0;  // only wrong results and the memory bound fail; times are reported
  auto report = [&](const char* what, double t, double reference) {
    const double ratio = t / reference;
    std::printf("%-34s %8.3f s   %5.2f x load\n", what, t, ratio);  // the aim: about twice at most
  };
  {
    Rig rig;
    call.settings.screen_length = 0;  // a More prompt only at line 65535, answered Y
    call.settings.end_time = rig.clock.seconds() + 100000;
    set_wait_hook([&](WaitFor, int) {
      if (rig.keys.empty()) rig.keys = "Y";  // only the More prompt waits with nothing typed
    });
    const long before = resident_kib();
    const double t_load = load(rig, "BIG.TXT");
    const long held = resident_kib() - before;
    std::printf("%-34s %8.3f s   (65535 lines held in %.1f MB, %ld bytes a line; process %.1f MB)\n",
                "load 65535 lines", t_load, held / 1024.0, held * 1024 / 65535, resident_kib() / 1024.0);
    if (held > 16 * 1024) ++failures;
    const double t_spell = seconds_of([] { check_spelling(); });  // every word known: nothing asked
    std::printf("%-34s %8.3f s   (budget 2 s)\n", "spelling check of 65535 lines", t_spell);
    rig.local.clear();
    rig.keys = "\r";
    report("read, the whole listing", seconds_of([] { read_lines(); }), t_load);
    rig.local.clear();
    rig.keys = "1\r32767\r65535\r";
    report("move lines 1-32767 to 65535", seconds_of([] { move_lines(); }), t_load);
    undo_settle(call_undo, call.buffer);
    rig.keys = "1\r65535\r";
    report("delete lines 1-65535", seconds_of([] { delete_lines(); }), t_load);
    if (line_count(call.buffer) != 0) ++failures;
    // Undo of that change: all 65535 lines back (the budget: 50 ms).
    const double t_undo = seconds_of([] { undo_last(call_undo, call.buffer); });
    std::printf("%-34s %8.3f s   (budget 0.050 s)\n", "undo the delete of 65535 lines", t_undo);
    if (line_count(call.buffer) != 65535) ++failures;
    clear_buffer(call.buffer);
  }
  {
    Rig rig;
    call.settings.end_time = rig.clock.seconds() + 100000;
    const double t_load = load(rig, "PARA.TXT");
    rig.keys = "1\r";
    report("reformat a 20000-line paragraph", seconds_of([] { reformat_paragraph(); }), t_load);
  }
  // W's search and listing over one paragraph of n wrapped lines, beside the same words as n
  // one-line paragraphs: one pass over the text, so alike, and each growing as n does.
  {
    const auto w_over = [](int lines, bool one_paragraph) {
      Rig rig;
      call.settings.screen_length = 0;
      call.settings.end_time = rig.clock.seconds() + 100000;
      set_wait_hook([&](WaitFor, int) {
        if (rig.keys.empty()) rig.keys = "Y";
      });
      {
        std::ofstream out("MSGTMP.PAR", std::ios::binary);
        for (int i = 0; i < lines; ++i) out << "a line of a paragraph with words and a few a's in it" << (one_paragraph ? " \x8d" : "\r");
        out << "\r";
      }
      load(rig, "MSGTMP.PAR");
      rig.keys = "a\r\r";  // every "a", only listed
      const double t = seconds_of([] { find_and_replace_lines(); });
      // Every line has an "a": each is listed.
      if (rig.local.find("\n" + std::to_string(lines) + ": ") == std::string::npos)
        std::printf("W did not list line %d\n", lines);
      clear_buffer(call.buffer);
      return t;
    };
    const double apart = w_over(1000, false), together = w_over(1000, true);
    std::printf("%-34s %8.3f s   %5.2f x the same as 1000 one-line paragraphs (%.3f s)\n", "W: every a, a 1000-line paragraph",
                together, together / apart, apart);
    const double small = w_over(200, true), large = w_over(1600, true);
    std::printf("%-34s %8.3f s   1600 lines %.3f s: %5.2f x for 8 x the lines\n", "W: every a, a 200-line paragraph", small,
                large, large / small);
    // The paragraph's square was 609 x and 65 x: anything near it fails.
    if (together > 4 * apart + 0.005 || large > 24 * small + 0.005) ++failures;
  }
  // D of line 10 and Z at the menu, at 1,000 lines and at 64,000: flat (nothing of either walks
  // the lines after line 10).
  {
    const auto d_and_z = [](int lines) {
      Rig rig;
      call.settings.end_time = rig.clock.seconds() + 100000;
      for (int i = 0; i < lines; ++i) {
        LineNode* node = new_line_node();
        node->text = "a line of the text " + std::to_string(i);
        node->line_end.assign(HARD_END);
        link_block_before(call.buffer, node, node, nullptr);
      }
      undo_settle(call_undo, call.buffer);
      const double t = seconds_of([&] {
        for (int k = 0; k < 50000; ++k) {
          line_count(call.buffer);  // what the command asks first
          delete_lines_from(call.buffer, 10, 1);
          undo_record(call_undo, call.buffer);
          undo_last(call_undo, call.buffer);
        }
      });
      clear_buffer(call.buffer);
      return t;
    };
    const double few = d_and_z(1000), many = d_and_z(64000);
    std::printf("%-34s %8.3f s   at 64000 lines %.3f s: %5.2f x (goal 1.5 x)\n", "D of line 10 and Z, 1000 lines",
                few, many, many / few);
    if (many > 3 * few + 0.01) ++failures;  // it was 17 x
  }
  // The whole edit: load, list, move half, delete a quarter, write; beside GNU ed doing the
  // same in the same run.
  double ours = 0;
  {
    Rig rig;
    call.settings.screen_length = 0;
    call.settings.end_time = rig.clock.seconds() + 100000;
    set_wait_hook([&](WaitFor, int) {
      if (rig.keys.empty()) rig.keys = "Y";  // only the More prompt waits with nothing typed
    });
    ours = seconds_of([&] {
      call.settings.message_file.assign("BIG.TXT");
      load_file(false);
      rig.keys = "\r";
      read_lines();
      rig.local.clear();
      rig.keys = "1\r32767\r65535\r";
      move_lines();
      rig.keys = "1\r16384\r";
      delete_lines();
      call.settings.message_file.assign("OUT.TXT");
      save_message(1, line_count(call.buffer));
    });
  }
  if (std::system("command -v ed >/dev/null 2>&1") == 0) {
    std::ofstream("ed.script") << "1,32767m65535\n1,16384d\nw ED.TXT\nq\n";
    const double ed = seconds_of([] {
      if (std::system("ed -s BIG.TXT < ed.script > /dev/null 2>&1; ed -s BIG.TXT <<'EOF' > /dev/null\n,p\nq\nEOF") != 0)
        std::fprintf(stderr, "ed failed\n");
    });
    std::printf("%-34s %8.3f s   GNU ed %.3f s: %5.2f x ed\n", "whole edit (load..save)", ours, ed, ours / ed);
  } else {
    std::printf("%-34s %8.3f s   (GNU ed not installed)\n", "whole edit (load..save)", ours);
  }
  return failures ? 1 : 0;
}
