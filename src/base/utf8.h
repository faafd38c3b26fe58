// UTF-8 decoded one byte at a time: the program's one decoder, for the caller's keys, the
// SysOp's keys and files alike. Only well-formed UTF-8 gives characters: overlong forms,
// surrogates, code points beyond U+10FFFF, continuation bytes with nothing to continue, and
// the bytes C0, C1 and F5..FF are refused. A sequence broken off by another byte is refused,
// and that byte begins afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The byte rules of UTF-8, written once for the decoder, its fast path and every byte test
// elsewhere.
// A byte that continues a character (10xxxxxx).
constexpr bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }
// How many bytes a character beginning with b has: 1 for ASCII, 2 to 4 for a byte that can
// begin a well-formed character (C2..F4), 0 for one that cannot (a continuation, C0, C1,
// F5..FF).
constexpr int lead_length(uint8_t b) {
  return b < 0x80 ? 1 : b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b <= 0xF4 ? 4 : 0;
}
// The bits a lead byte of a character of n bytes gives it.
constexpr uint32_t lead_bits(uint8_t b, int n) { return n == 2 ? b & 0x1Fu : n == 3 ? b & 0x0Fu : b & 0x07u; }
// Whether cp, put together from n bytes, is a character: not in more bytes than it needs, not
// a surrogate, not beyond U+10FFFF.
constexpr bool well_formed(uint32_t cp, int n) {
  const uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
  return cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}
// Whether b0 b1 is the UTF-8 of a C1 control (U+0080..U+009F).
constexpr bool is_c1_pair(uint8_t b0, uint8_t b1) { return b0 == 0xC2 && b1 >= 0x80 && b1 <= 0x9F; }

// The one encoder: cp's UTF-8 written at p (room for four bytes), the end returned.
inline char* put_utf8(char* p, uint32_t cp) {
  if (cp < 0x80) {
    *p++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *p++ = static_cast<char>(0xC0 | (cp >> 6));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (cp >> 12));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (cp >> 18));
    *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return p;
}
// cp's UTF-8 appended to out.
void append_utf8(std::string& out, uint32_t cp);

class Utf8Decoder {
 public:
  enum Result : uint8_t {
    MORE,  // part of a character: feed the next byte
    CHAR,  // a whole character, in cp
    BAD,   // refused; when the byte broke a sequence off, feed it again (again is set)
  };
  Result feed(uint8_t byte, uint32_t& cp, bool& again);
  // In the middle of a character.
  bool pending() const { return left_ > 0; }
  void reset() { left_ = 0; }

 private:
  uint32_t code_ = 0;
  int length_ = 0;  // the bytes of the character being put together
  int left_ = 0;
};

// The character that begins at text[i], i moved past it; false (i moved past the bytes that
// were refused) when no well-formed character begins there. next_utf8_char_decoded does it
// for every case through Utf8Decoder; next_utf8_char takes the common ones itself.
bool next_utf8_char_decoded(std::string_view text, std::size_t& i, uint32_t& cp);
inline bool next_utf8_char(std::string_view text, std::size_t& i, uint32_t& cp) {
  // ASCII, and a whole well-formed character of two or three bytes (the bulk of text beyond
  // ASCII), here in line; anything else through the decoder, which says what is wrong with it.
  const std::size_t left = i < text.size() ? text.size() - i : 0;
  if (left == 0) return next_utf8_char_decoded(text, i, cp);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
  if (p[0] < 0x80) {
    cp = p[0];
    ++i;
    return true;
  }
  if (p[0] >= 0xC2 && p[0] < 0xE0 && left >= 2 && is_continuation(p[1])) {
    cp = (static_cast<uint32_t>(p[0] & 0x1F) << 6) | (p[1] & 0x3Fu);
    i += 2;
    return true;
  }
  if (p[0] >= 0xE0 && p[0] < 0xF0 && left >= 3 && is_continuation(p[1]) && is_continuation(p[2])) {
    const uint32_t c = (static_cast<uint32_t>(p[0] & 0x0F) << 12) | (static_cast<uint32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3Fu);
    if (well_formed(c, 3)) {
      cp = c;
      i += 3;
      return true;
    }
  }
  return next_utf8_char_decoded(text, i, cp);
}
