// Reading a bracketed paste and the characters it puts in.
#include "comm/paste.h"

#include "base/utf8.h"
#include "text/colour_codes.h"
#include "text/cp437.h"

bool PasteReader::feed(uint8_t byte) {
  switch (state_) {
    case TEXT:
      if (byte == 0x1B) state_ = ESCAPE;
      else keep(byte);
      break;
    case ESCAPE:
      if (byte == '[') {
        state_ = CSI;
        params_.clear();
      } else if (byte != 0x1B) {  // an ESC and whatever came with it: no terminal's sequence
        state_ = TEXT;
        keep(byte);
      }
      break;
    case CSI:
      if (byte >= 0x20 && byte <= 0x3F) {
        if (params_.size() < 16) params_.push_back(static_cast<char>(byte));
        break;
      }
      state_ = TEXT;
      if (byte == '~' && params_ == "201") {
        closed_ = true;
        return false;
      }
      if (byte < 0x40 || byte > 0x7E) keep(byte);  // not a sequence after all
      break;
  }
  return true;
}

std::u32string pasted_characters(std::string_view bytes, bool utf8, ColourForm form) {
  std::u32string out;
  bool after_cr = false;
  for (std::size_t i = 0; i < bytes.size();) {
    if (const OutsideCode code = outside_code_at(bytes, i, form); code.length != 0) {
      if (code.ours) out.append({static_cast<char32_t>(bytes[i]), static_cast<char32_t>(bytes[i + 1])});
      i += code.length;
      after_cr = false;
      continue;
    }
    uint32_t cp = static_cast<uint8_t>(bytes[i]);
    if (!utf8) {
      ++i;
      if (cp >= 0x80) cp = cp437_code_point(static_cast<uint8_t>(cp));
    } else if (!next_utf8_char(bytes, i, cp)) {
      continue;  // malformed: dropped
    }
    // A control dropped is as if it had never come: a CR and an LF with one between them are
    // still one line end.
    const bool kept = cp == '\r' || cp == '\n' || cp == '\t' || (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0));
    if (!kept) continue;
    const bool lf_after_cr = cp == '\n' && after_cr;
    after_cr = cp == '\r';
    if (lf_after_cr) continue;
    if (cp == '\r' || cp == '\n') out.push_back(U'\r');
    else if (cp == '\t') out.push_back(U' ');
    else out.push_back(cp);
  }
  return out;
}
