// Lines of a file shown to the caller.
#include "browse/text_file.h"

#include <algorithm>
#include <utility>

#include "base/utf8.h"
#include "platform/dos_fs.h"
#include "text/columns.h"
#include "text/cp437.h"

namespace {
constexpr std::size_t SAMPLE = 64 * 1024;

// Well-formed UTF-8 with a character beyond ASCII, a character cut off by the sample's end
// allowed.
bool looks_utf8(std::string text) {
  for (int k = 0; k < 3 && !text.empty() && static_cast<uint8_t>(text.back()) >= 0x80; ++k) {
    if (is_utf8_text(text)) return true;
    text.pop_back();
  }
  return is_utf8_text(text);
}
}  // namespace

TextFileLines::TextFileLines(DosStream& file, std::string_view name)
    : file_(file), utf8_(looks_utf8(read_file_text(name, SAMPLE))) {}

bool TextFileLines::next(std::string& out, std::size_t max_columns) {
  if (!next_as_stored(out, max_columns)) return false;
  // Shown, never obeyed: the file's controls (its escapes, bells, clears) as their glyphs; the
  // line's own end stays the line end.
  const bool ended = !out.empty() && out.back() == '\n';
  if (holds_controls(std::string_view(out).substr(0, out.size() - ended))) {
    std::string shown = with_control_glyphs(std::string_view(out).substr(0, out.size() - ended));
    if (ended) shown += '\n';
    out = std::move(shown);
  }
  return true;
}

bool TextFileLines::next_as_stored(std::string& out, std::size_t max_columns) {
  out.clear();
  if (!utf8_) {  // a byte a column, as the file was always shown
    char line[256];
    const std::size_t n = file_.get_line(line, std::min(sizeof line, max_columns + 1));
    if (n == 0) return false;
    const std::string_view bytes(line, n);
    out = is_ascii(bytes) ? std::string(bytes) : cp437_to_utf8(bytes);
    return true;
  }
  const int64_t start = file_.tell();
  char line[4 * 256 + 1];
  const std::size_t room = std::min(sizeof line, 4 * max_columns + 1);
  const std::size_t n = file_.get_line(line, room);
  if (n == 0) return false;
  const std::string_view bytes(line, n);
  const bool ended = bytes.back() == '\n';
  const std::string_view body = bytes.substr(0, n - ended);
  // A character the read cut off at the end of the room is left for the next line; one that
  // is broken off where the line or the file ends is shown as what it is.
  std::size_t whole = body.size();
  std::size_t lead = whole;
  while (lead > 0 && whole - lead < 4 && is_continuation(static_cast<uint8_t>(body[lead - 1]))) --lead;
  if (n + 1 == room && !ended && lead > 1 && static_cast<uint8_t>(body[lead - 1]) >= 0x80 &&
      !is_continuation(static_cast<uint8_t>(body[lead - 1]))) {
    std::size_t i = lead - 1;
    uint32_t cp = 0;
    if (!next_utf8_char(body, i, cp)) whole = lead - 1;
  }
  const std::size_t fits = prefix_within_columns(body.substr(0, whole), max_columns);
  if (fits == body.size()) {
    out.assign(bytes);
    return true;
  }
  // The rest comes next: read again from the line's start up to the cut (the file's carriage
  // returns are dropped on the way, as they were the first time).
  out.assign(body.substr(0, fits));
  if (!file_.seek(start)) return true;
  for (std::size_t i = 0; i < fits; ++i) file_.get_byte();
  return true;
}
