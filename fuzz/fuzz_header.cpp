// The header file, drop file and editor-info readers on any bytes: every field stays within
// its capacity and NUL-terminated, the name is never empty, and a quote made of the bytes has
// lines of at most a buffer line (in columns and in bytes), each behind its prefix, with no
// control byte left.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "buffer/line_buffer.h"
#include "base/text_ops.h"
#include "handover/quote_text.h"
#include "handover/editor_info.h"
#include "handover/header.h"
#include "shell/settings.h"
#include "support/scratch_dir.h"
#include "text/columns.h"

static ScratchDir* dir;

template <std::size_t N>
static void check(const TextField<N>& f) {
  FUZZ_CHECK(std::memchr(f.chars, '\0', TextField<N>::max_bytes + 1) != nullptr);
  FUZZ_CHECK(f.size() <= TextField<N>::max_bytes);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!dir) dir = new ScratchDir;
  reset_settings();
  reset_header();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  dir->write("MSGTMP.HDR", bytes);
  unlink("ONLINE.ORV");
  unlink("USERINFO.ORV");
  dir->write((size & 1) ? "ONLINE.ORV" : "USERINFO.ORV", bytes);
  read_drop_file();
  FUZZ_CHECK(!call.settings.user_name.empty());
  read_header_file("MSGTMP.HDR", nullptr);
  check(call.settings.user_name);
  check(call.header.from);
  check(call.header.to);
  check(call.header.date);
  check(call.header.subject);
  check(call.header.recipient);

  const EditorInfo a = parse_msginf(bytes), b = parse_editor_inf(bytes);
  FUZZ_CHECK(a.from.size() <= bytes.size() && b.subject.size() <= bytes.size());
  std::string author;
  const std::string prefix = quote_prefix(a.to);
  const std::string quote = prefixed_quote(clean_quotes(bytes, bytes.size() % 2 == 0, author), prefix);
  for (const std::string& line : text_lines(quote)) {
    FUZZ_CHECK(line.compare(0, prefix.size(), prefix) == 0);
    // A buffer line behind the prefix: 80 columns at most, and its bytes (the text is UTF-8).
    FUZZ_CHECK(text_columns(line) <= MAX_LINE_TEXT + text_columns(prefix));
    FUZZ_CHECK(line.size() <= MAX_LINE_BYTES + prefix.size());
    for (const char c : line) FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 || c == '\t');
  }
  return 0;
}
