// The UTF-8 decoder.
#include "base/utf8.h"

Utf8Decoder::Result Utf8Decoder::feed(uint8_t byte, uint32_t& cp, bool& again) {
  again = false;
  if (left_ > 0) {
    if ((byte & 0xC0) != 0x80) {  // broken off: this byte is the start of something else
      left_ = 0;
      again = true;
      return BAD;
    }
    code_ = (code_ << 6) | (byte & 0x3F);
    if (--left_ > 0) return MORE;
    if (code_ < least_ || code_ > 0x10FFFF || (code_ >= 0xD800 && code_ <= 0xDFFF)) return BAD;
    cp = code_;
    return CHAR;
  }
  if (byte < 0x80) {
    cp = byte;
    return CHAR;
  }
  if (byte >= 0xC2 && byte <= 0xDF) left_ = 1, code_ = byte & 0x1F, least_ = 0x80;
  else if (byte >= 0xE0 && byte <= 0xEF) left_ = 2, code_ = byte & 0x0F, least_ = 0x800;
  else if (byte >= 0xF0 && byte <= 0xF4) left_ = 3, code_ = byte & 0x07, least_ = 0x10000;
  else return BAD;  // a continuation alone, C0, C1, F5..FF
  return MORE;
}

bool next_utf8_char(std::string_view text, std::size_t& i, uint32_t& cp) {
  if (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {  // ASCII is itself
    cp = static_cast<unsigned char>(text[i++]);
    return true;
  }
  // A whole, well-formed character of two or three bytes (the bulk of text beyond ASCII) at
  // once; anything else goes through the decoder, which says what is wrong with it.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
  const std::size_t left = i < text.size() ? text.size() - i : 0;
  if (left >= 2 && p[0] >= 0xC2 && p[0] <= 0xDF && (p[1] & 0xC0) == 0x80) {
    cp = (static_cast<uint32_t>(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    i += 2;
    return true;
  }
  if (left >= 3 && (p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
    const uint32_t c = (static_cast<uint32_t>(p[0] & 0x0F) << 12) | (static_cast<uint32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
      cp = c;
      i += 3;
      return true;
    }
  }
  Utf8Decoder decoder;
  while (i < text.size()) {
    bool again = false;
    const Utf8Decoder::Result r = decoder.feed(static_cast<uint8_t>(text[i]), cp, again);
    if (r == Utf8Decoder::BAD && again) return false;  // text[i] begins the next try
    ++i;
    if (r == Utf8Decoder::CHAR) return true;
    if (r == Utf8Decoder::BAD) return false;
  }
  return false;  // cut off by the end
}
