// The UTF-8 decoder.
#include "base/utf8.h"

Utf8Decoder::Result Utf8Decoder::feed(uint8_t byte, uint32_t& cp, bool& again) {
  again = false;
  if (left_ > 0) {
    if (!is_continuation(byte)) {  // broken off: this byte is the start of something else
      left_ = 0;
      again = true;
      return BAD;
    }
    code_ = (code_ << 6) | (byte & 0x3F);
    if (--left_ > 0) return MORE;
    if (!well_formed(code_, length_)) return BAD;
    cp = code_;
    return CHAR;
  }
  if (byte < 0x80) {
    cp = byte;
    return CHAR;
  }
  const int n = lead_length(byte);
  if (n == 0) return BAD;  // a continuation alone, C0, C1, F5..FF
  left_ = n - 1;
  code_ = lead_bits(byte, n);
  length_ = n;
  return MORE;
}

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  char bytes[4];  // put together first, appended at once
  out.append(bytes, static_cast<std::size_t>(put_utf8(bytes, cp) - bytes));
}

bool next_utf8_char_decoded(std::string_view text, std::size_t& i, uint32_t& cp) {
  if (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {  // ASCII is itself
    cp = static_cast<unsigned char>(text[i++]);
    return true;
  }
  // A whole, well-formed character of two or three bytes (the bulk of text beyond ASCII) at
  // once; anything else goes through the decoder, which says what is wrong with it.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
  const std::size_t left = i < text.size() ? text.size() - i : 0;
  const int n = left >= 2 ? lead_length(p[0]) : 0;
  if ((n == 2 || (n == 3 && left >= 3)) && is_continuation(p[1]) && (n == 2 || is_continuation(p[2]))) {
    const uint32_t c = n == 2 ? (lead_bits(p[0], 2) << 6) | (p[1] & 0x3Fu)
                              : (lead_bits(p[0], 3) << 12) | (static_cast<uint32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3Fu);
    if (well_formed(c, n)) {
      cp = c;
      i += static_cast<std::size_t>(n);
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
