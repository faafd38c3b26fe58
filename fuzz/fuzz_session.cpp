// A whole call driven by fuzzed caller bytes on the socketpair link, with telnet framing when
// the first byte says so, today's hand-over files in place of the header when bit 4 is set,
// the full screen when bit 5 is,
// and the message file's own bytes after a 0xFB: the call ends by its own rules (an exit code
// 0..3), the buffer is consistent, no line holds an LF or more than a line's worth (in columns and bytes), and the
// screen's status row and cursor invariants hold.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "base/call.h"
#include "buffer/line_buffer.h"
#include "console/screen.h"
#include "fuzz_check.h"
#include "text/columns.h"
#include "support/scratch_dir.h"
#include "support/session.h"

static ScratchDir* dir;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!dir) dir = new ScratchDir;
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t file_at = input.find('\xfb');
  const std::string file =
      file_at == std::string::npos ? "A quoted line to answer.\rAnd a second one.\r" : input.substr(file_at + 1);
  if (file_at != std::string::npos) size = file_at;
  dir->write("MSGTMP", file);
  dir->write("NOTE.TXT", file);
  // Bit 4: today's packages' hand-over (MSGINF and QUOTES.TXT) in place of the family's header.
  unlink("MSGTMP.HDR");
  unlink("MSGINF");
  unlink("QUOTES.TXT");
  if (data[0] & 0x10) {
    dir->write("MSGINF", "Bob Caller\r\nAlice Caller #1 @0\r\nRe: Fuzz\r\n1\r\nArea\r\nNO\r\n");
    dir->write("QUOTES.TXT", file);
  } else {
    dir->write("MSGTMP.HDR", "FROM Someone\r\nSUBJ Fuzz\r\n");
  }
  Session s;
  s.remote = true;
  s.telnet = data[0] & 1;
  s.args = {(data[0] & 2) ? "MSGTMP" : "NOTE.TXT", "-B38400", (data[0] & 4) ? "-S1" : "-S0", "-T5",
            (data[0] & 8) ? "-G1" : "-G0", "-L10"};
  if (data[0] & 0x20) s.args.push_back("-F1");  // bit 5: the full screen (with -G1)
  // The rest is the caller's bytes, a chunk per wait; 0xFD ends a chunk, 0xFC n waits n seconds.
  std::string chunk;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0xFD) {
      s.script.push_back(caller(chunk));
      chunk.clear();
    } else if (data[i] == 0xFC && i + 1 < size) {
      s.script.push_back(caller(chunk));
      chunk.clear();
      s.script.push_back(wait_seconds(data[++i]));
    } else {
      chunk += static_cast<char>(data[i]);
    }
  }
  s.script.push_back(caller(chunk));
  const int code = s.run();
  FUZZ_CHECK(code >= 0 && code <= 3);
  FUZZ_CHECK(*buffer_fault(call.buffer) == '\0');
  for (const LineNode* p = call.buffer.head; p; p = p->next)
    FUZZ_CHECK(text_columns(p->text) <= MAX_LINE_TEXT && p->text.size() <= MAX_LINE_BYTES &&
               p->text.find('\n') == std::string_view::npos);
  FUZZ_CHECK(screen.cursor_row <= screen.screen_rows);
  clear_buffer(call.buffer);
  return 0;
}
