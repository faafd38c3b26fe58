// view_file and wait_for_enter.
#include "browse/viewer.h"

#include <optional>

#include "browse/text_file.h"
#include "text/columns.h"

#include <cstdint>
#include <cstring>

#include "base/call.h"
#include "base/exit.h"
#include "comm/caller_line.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "comm/status_line.h"
#include "comm/carrier.h"
#include "comm/watchdog.h"
#include "console/ansi.h"
#include "edit/input_line.h"
#include "platform/dos_fs.h"
#include "platform/dos_stream.h"

// Pages a file to the caller and holds the screen until Enter. view_file opens the file, then
// alternates body, which sends lines until the page is full, with prompt, which takes the answer
// and moves the file position; false from either ends the loop. The two share call.lines_sent and
// call.paging_mode with the output code, so each sets them before sending.
void wait_for_enter() {
  call.last_activity = check_time_left();
  call.lines_sent = 0;
  send_text("\n[Enter] to continue...");
  for (;;) {
    if (check_time_left() - call.last_activity > INPUT_IDLE_LIMIT) {
      local_print("\n\x1b[KUser time-out...");
      end_program(EXIT_DROPPED);
    }
    const uint32_t key = get_key();
    if (key == '\r' || call.input_interrupted) break;
    // One past the limit, because the test above is strict: waking exactly at the limit would not
    // yet count as a time-out.
    if (key == 0) line_wait(WaitFor::INPUT, sleep_until_due_ms(call.last_activity + INPUT_IDLE_LIMIT + 1));
  }
  call.input_interrupted = false;
  send_text("\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b                      \n");
  call.lines_sent = 0;
}

namespace {

constexpr int LAST_PAGE = 100;

struct Viewer {
  explicit Viewer(const char* n) : name(n) {}
  const char* name;
  DosStream file;
  std::optional<TextFileLines> lines;  // once the file is open
  int8_t page = 0;
  // page goes up to 100 and prompt stores the start of page + 1, so index 101 must exist. Entry 0
  // stays zero, the start of the file.
  int32_t page_starts[LAST_PAGE + 2] = {};
  char last_answer = 0;

  bool ended() const { return file.eof() || file.error(); }

  void heading(const char* format) {
    clear_screen();
    send_color(COLOR_VIEWING);
    print_fmt(format, shown_name(), static_cast<unsigned short>(page + 1));
  }

  // A restricted caller is not shown where on the server the file lives.
  const char* shown_name() const {
    const char* slash = std::strrchr(name, '/');
    return (call.settings.restricted && slash) ? slash + 1 : name;
  }

  // Lines until the page is full (true) or the listing is over (false).
  bool body(bool more) {
    if (!more) {
      send_color(COLOR_TEXT);
      call.paging_mode = PAGING_LINES;
      call.lines_sent = 1;  // the heading
    }
    // After [M]ore the first pass skips the key and end tests, so the line asked for is tried at
    // once.
    for (bool first = more;; first = false) {
      if (!first) {
        const uint32_t key = get_key();
        if (key == 'S' || key == 's') return false;
        if (ended()) return false;
      }
      std::string line;
      if (!lines->next(line, 80)) return false;
      if (send_text(line.c_str()) == 1) return false;
      // A line as wide as the screen takes a second row: 80 columns on a width of 80 is more than
      // 79.
      if (static_cast<int>(text_columns(line)) > call.settings.width - 1) ++call.lines_sent;
      if (call.lines_sent >= static_cast<uint16_t>(call.settings.screen_length - 2)) return true;
    }
  }

  // The page prompt: false to finish; more is set for "one more line".
  bool prompt(bool& more) {
    if (file.eof()) return false;
    call.paging_mode = PAGING_OFF;
    send_color(COLOR_VIEWING);
    send_text(" [N]ext Page [P]revious Page [O]ver [M]ore [S]top: [N] ");
    drain_line();
    line_purge_input();
    page_starts[page + 1] = static_cast<int32_t>(file.tell());
    for (;;) {
      const char answer = ask_key(INPUT_ALPHA);
      last_answer = answer;
      more = false;
      switch (answer) {
        case 'N':
        case '\0':
          if (++page > LAST_PAGE) page = 1;
          // Any lines added by [M]ore have moved the file on, so the next page starts after them.
          page_starts[page] = static_cast<int32_t>(file.tell());
          return true;
        case 'P':
          if (page == 0) break;
          --page;
          file.seek(page_starts[page]);
          return true;
        case 'O':
          file.seek(page_starts[page]);
          return true;
        case 'M':
          // The prompt's 55 columns and the answer's one.
          for (int i = 0; i < 56; ++i) send_text("\b \b");
          send_color(COLOR_TEXT);
          call.paging_mode = PAGING_LINES;
          // One short of body's limit: with 24 lines this is 21, and one more line reaches 22.
          call.lines_sent = static_cast<uint16_t>(call.settings.screen_length - 3);
          more = true;
          return true;
        case 'S':
          return false;
        default:
          break;
      }
      send_text("\b \b");
    }
  }
};

}  // namespace

void view_file(const char* name) {
  Viewer v(name);
  const auto found = find_file(name);
  if (!found || found->size == 0 || !v.file.open(name, DosStream::TEXT)) {
    print_fmt("\nCan't read %s\n", name);
    return;
  }
  v.lines.emplace(v.file, name);
  v.heading(" -=-=Reading: %s=-=-  Page #%hu\n");
  bool more = false;
  while (v.body(more)) {
    if (!v.prompt(more)) break;
    if (!more) v.heading("  -=-=Reading: %s=-=-  Page #%hu\n");
  }
  call.paging_mode = PAGING_OFF;
  v.file.close();
  // Only S at the prompt skips the pause; S pressed while lines are being sent leaves last_answer
  // alone.
  if (v.last_answer == 'S') return;
  wait_for_enter();
  redraw_status_line();
  ansi_write("\n");
}
