// A whole call driven by fuzzed caller bytes on the socketpair link, with telnet framing when
// the first byte says so, today's hand-over files in place of the header when bit 4 is set,
// the full screen when bit 5 is,
// and the message file's own bytes after a 0xFB: the call ends by its own rules (an exit code
// 0..3), the buffer is consistent, no line holds an LF or more than a line's worth (in columns and bytes), and the
// screen's status row and cursor invariants hold. Each call runs in a folder of its own, made
// for it and removed after it, so that no input sees what another left.
//
// A paste is never a key: where the caller's bytes hold bracketed pastes with controls in them,
// the call is run a second time with every control taken out of each paste beforehand (a colour
// code of the call's form kept, one of another form taken out whole): the two calls must end
// alike, with the same text and the same files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/call.h"
#include "buffer/line_buffer.h"
#include "console/screen.h"
#include "fuzz_check.h"
#include "text/colour_codes.h"
#include "text/columns.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

// Where an input that breaks the paste check is kept (in the run's folder).
constexpr const char* MISMATCH_FILE = "/tmp/fuzz-session-paste-mismatch.bin";

struct Outcome {
  int code = -1;
  std::vector<std::string> lines;
  std::string msgtmp, note;
  bool operator==(const Outcome&) const = default;
};

struct Input {
  uint8_t flags = 0;
  std::string file;
  std::vector<Step> script;
};

Outcome run_call(const Input& in) {
  ScratchDir dir;  // its own folder: what a call saves or leaves is gone with it
  dir.write("MSGTMP", in.file);
  dir.write("NOTE.TXT", in.file);
  // Bit 4: today's packages' hand-over (MSGINF and QUOTES.TXT) in place of the family's header.
  if (in.flags & 0x10) {
    dir.write("MSGINF", "Bob Caller\r\nAlice Caller #1 @0\r\nRe: Fuzz\r\n1\r\nArea\r\nNO\r\n");
    dir.write("QUOTES.TXT", in.file);
  } else {
    dir.write("MSGTMP.HDR", "FROM Someone\r\nSUBJ Fuzz\r\n");
  }
  Session s;
  s.remote = true;
  s.telnet = in.flags & 1;
  s.args = {(in.flags & 2) ? "MSGTMP" : "NOTE.TXT", "-B38400", (in.flags & 4) ? "-S1" : "-S0", "-T5",
            (in.flags & 8) ? "-G1" : "-G0", "-L10"};
  if (in.flags & 0x20) s.args.push_back("-F1");  // bit 5: the full screen (with -G1)
  s.script = in.script;
  Outcome out;
  out.code = s.run();
  FUZZ_CHECK(out.code >= 0 && out.code <= 3);
  FUZZ_CHECK(*buffer_fault(call.buffer) == '\0');
  for (const LineNode* p = call.buffer.head; p; p = p->next) {
    FUZZ_CHECK(text_columns(p->text) <= MAX_LINE_TEXT && p->text.size() <= MAX_LINE_BYTES &&
               p->text.find('\n') == std::string_view::npos);
    out.lines.push_back(p->text + "|" + std::string(p->line_end.view()));
  }
  FUZZ_CHECK(screen.cursor_row <= screen.screen_rows);
  clear_buffer(call.buffer);
  out.msgtmp = dir.read("MSGTMP");
  out.note = dir.read("NOTE.TXT");
  return out;
}

// A paste's body with nothing in it that is no text: its controls out (line ends and tabs
// stay), a colour code of the call's form kept whole, one of another form out whole.
std::string only_text(std::string_view body, ColourForm form) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (const OutsideCode code = outside_code_at(body, i, form); code.length != 0) {
      if (code.ours) out.append(body.substr(i, code.length));
      i += code.length - 1;
      continue;
    }
    const auto b = static_cast<uint8_t>(body[i]);
    if (b >= 0x20 ? b != 0x7F : b == '\r' || b == '\n' || b == '\t') out += body[i];
  }
  return out;
}

// The script with the body of each paste that is surely one made only text; nullopt where
// nothing changed. Surely a paste: its open follows a letter or a sequence's final byte in the
// same chunk (so no half sequence before it takes its ESC), and its close comes in the same
// chunk with no ESC before it (so the body is exactly what lies between).
std::optional<std::vector<Step>> pastes_made_text(std::vector<Step> script, ColourForm form) {
  static const std::string OPEN = "\x1b[200~", CLOSE = "\x1b[201~";
  bool changed = false;
  for (Step& step : script) {
    if (step.kind != Step::CALLER) continue;
    std::string& bytes = step.bytes;
    for (std::size_t at = 1; (at = bytes.find(OPEN, at)) != std::string::npos; at += OPEN.size()) {
      const auto before = static_cast<uint8_t>(bytes[at - 1]);
      if (before < 0x40 || before > 0x7E) continue;
      if ((before == '[' || before == 'O') && at >= 2 && bytes[at - 2] == '\x1b') continue;
      const std::size_t from = at + OPEN.size();
      const std::size_t close = bytes.find('\x1b', from);
      if (close == std::string::npos || bytes.compare(close, CLOSE.size(), CLOSE) != 0) continue;
      const std::string text = only_text(std::string_view(bytes).substr(from, close - from), form);
      if (text.size() == close - from) continue;
      bytes.replace(from, close - from, text);
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t file_at = input.find('\xfb');
  Input in;
  in.flags = data[0];
  in.file = file_at == std::string::npos ? "A quoted line to answer.\rAnd a second one.\r" : input.substr(file_at + 1);
  if (file_at != std::string::npos) size = file_at;
  // The rest is the caller's bytes, a chunk per wait; 0xFD ends a chunk, 0xFC n waits n seconds.
  std::string chunk;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0xFD) {
      in.script.push_back(caller(chunk));
      chunk.clear();
    } else if (data[i] == 0xFC && i + 1 < size) {
      in.script.push_back(caller(chunk));
      chunk.clear();
      in.script.push_back(wait_seconds(data[++i]));
    } else {
      chunk += static_cast<char>(data[i]);
    }
  }
  in.script.push_back(caller(chunk));
  const Outcome first = run_call(in);
  // The telnet framing's own bytes (IAC) inside a paste are the framing's, not the paste's.
  const ColourForm form = (in.flags & 0x10) ? ColourForm::CTRL_A : ColourForm::NONE;
  if (!(in.flags & 1)) {
    if (std::optional<std::vector<Step>> text_only = pastes_made_text(in.script, form)) {
      Input again = in;
      again.script = std::move(*text_only);
      const Outcome second = run_call(again);
      if (!(second == first)) {  // kept before the abort: the program's own signal handler runs first
        if (FILE* f = std::fopen(MISMATCH_FILE, "wb")) {
          std::fwrite(data, 1, input.size(), f);
          std::fclose(f);
        }
      }
      FUZZ_CHECK(second == first);  // a paste's controls were never keys
    }
  }
  return 0;
}
