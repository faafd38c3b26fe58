// The header file, drop file and editor-info readers on any bytes: every field stays within
// its capacity and NUL-terminated, the name is never empty, and a quote made of the bytes has
// lines of at most a buffer line (in columns and in bytes), each behind its prefix, with no
// control byte left, whether the bytes are first decoded as a call decodes a quote file or
// quoted raw.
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
#include "text/cp437.h"

static ScratchDir* dir;

template <std::size_t N>
static void check(const TextField<N>& f) {
  FUZZ_CHECK(std::memchr(f.chars, '\0', TextField<N>::max_bytes + 1) != nullptr);
  FUZZ_CHECK(f.size() <= TextField<N>::max_bytes);
}

// Every line behind the prefix, within a buffer line (80 columns and its bytes), no control
// byte; a quote of decoded text is well-formed UTF-8.
static void check_quote(const std::string& quote, const std::string& prefix, bool decoded) {
  for (const std::string& line : text_lines(quote)) {
    FUZZ_CHECK(line.compare(0, prefix.size(), prefix) == 0);
    FUZZ_CHECK(text_columns(line) <= MAX_LINE_TEXT + text_columns(prefix));
    FUZZ_CHECK(line.size() <= MAX_LINE_BYTES + prefix.size());
    for (const char c : line) FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 || c == '\t');
    FUZZ_CHECK(!decoded || is_ascii(line) || is_utf8_text(line));
  }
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
  // The quote as a call makes it (the file decoded first), and of the raw bytes too: the
  // cutting takes any bytes and has to end on them.
  const std::string prefix = quote_prefix(a.to);
  std::string author;
  const bool wwiv = bytes.size() % 2 == 0;
  check_quote(quote_of_file(bytes, wwiv, prefix), prefix, true);
  check_quote(prefixed_quote(clean_quotes(bytes, wwiv, author), prefix), prefix, false);
  return 0;
}
