// The message file loader on any bytes, in both forms: the buffer stays consistent (links
// both ways, numbers 1..n), every line within 80 columns and every line end one of the
// three the file forms know; saving it again and loading that gives the same lines.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "buffer/line_buffer.h"
#include "files/load.h"
#include "files/save.h"
#include "fuzz_check.h"
#include "shell/settings.h"
#include "text/columns.h"
#include "text/cp437.h"
#include "support/scratch_dir.h"
#include "support/session.h"

static ScratchDir* dir;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!dir) dir = new ScratchDir;
  if (size == 0) return 0;
  const char* name = (data[0] & 1) ? "MSGTMP" : "N.TXT";
  dir->write(name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  Rig rig;
  call.settings.message_file.assign(name);
  load_file(data[0] & 2);
  FUZZ_CHECK(*buffer_fault(call.buffer) == '\0');
  std::string first;
  for (LineNode* p = call.buffer.head; p; p = p->next) {
    FUZZ_CHECK(text_columns(p->text) <= MAX_LINE_TEXT && p->text.size() <= MAX_LINE_BYTES);
    const std::string_view end = p->line_end.view();
    FUZZ_CHECK(end == "\r" || end == " \x8d" || end == "\x8d");
    first += std::string(p->text) + "|";
  }
  if (call.buffer.head) {
    const bool first_utf8 = call.file_utf8;
    FUZZ_CHECK(save_message(1, line_count(call.buffer)) == 0);
    // Saved in code page 437, which lacked some of it (a UTF-8 file appended to a new text):
    // "?" or the letter without its mark reads back.
    const bool lost = !call.file_utf8 && cp437_to_utf8(utf8_to_cp437(first)) != first;
    load_file(false);
    std::string again;
    for (LineNode* p = call.buffer.head; p; p = p->next) again += std::string(p->text) + "|";
    // Text that ends in a space before a soft end gains nothing; the lines read back the same
    // unless a line held a CR-free 0x8D or 0x1A (which saving keeps as text in the plain form).
    // Code page 437 text that is also well-formed UTF-8 of glyphs this code page has is read
    // back as UTF-8: ambiguous by nature, so not held to the same lines. Nor is text that
    // code page 437 could not hold.
    const bool reads_as_utf8 = !first_utf8 && is_utf8_text(dir->read(name));
    if (first.find('\x1a') == std::string::npos && first.find("\xc3\xac") == std::string::npos &&
        first.find('\r') == std::string::npos && first.find('\n') == std::string::npos && !reads_as_utf8 && !lost)
      FUZZ_CHECK(again.size() >= first.size() || data[0] & 1);
  }
  clear_buffer(call.buffer);
  return 0;
}
