// An upload's bytes judged and filtered by the typing rules.
#include "edit/typed_text.h"

#include "base/text_ops.h"
#include "base/utf8.h"
#include "text/colour_codes.h"
#include "text/columns.h"
#include "text/cp437.h"

bool looks_like_text(std::string_view bytes) {
  std::size_t controls = 0;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0) return false;
    if (b < 0x20 && b != '\r' && b != '\n' && b != '\t' && b != 0x1A && b != 0x0C) ++controls;
  }
  return controls * 100 <= bytes.size();
}

TypedText as_typed(std::string_view bytes, const LineEditorOptions& rules) {
  if (const std::size_t eof = bytes.find('\x1a'); eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  const bool utf8 = is_utf8_text(bytes);
  TypedText out;
  out.text.reserve(bytes.size());
  int column = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    uint32_t c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' || c == '\n') {
      ++i;
      if (c == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;  // CR LF is one line end
      out.text += "\r\n";
      column = 0;
      continue;
    }
    if (const OutsideCode code = outside_code_at(bytes, i, rules.codes); code.length != 0) {
      // A colour code of the call's form stays a code; one of another form goes whole.
      if (code.ours) out.text.append(bytes.substr(i, code.length));
      else ++out.dropped;
      i += code.length;
      continue;
    }
    if (c == '\t') {
      ++i;
      do out.text += ' ';
      while (++column % 8 != 0);
      continue;
    }
    if (c < 0x80) {
      ++i;
    } else if (utf8) {
      if (!next_utf8_char(bytes, i, c)) continue;  // is_utf8_text saw none of these
    } else {
      const std::string one = cp437_to_utf8(bytes.substr(i++, 1));
      std::size_t at = 0;
      if (!next_utf8_char(one, at, c)) continue;
    }
    if (unsafe_char(c) || !typed_text_takes(c, rules)) {
      ++out.dropped;
      continue;
    }
    append_utf8(out.text, c);
    column += char_columns(c);
  }
  return out;
}
