// UTF-8 decoded one byte at a time: the program's one decoder, for the caller's keys, the
// SysOp's keys and files alike. Only well-formed UTF-8 gives characters: overlong forms,
// surrogates, code points beyond U+10FFFF, continuation bytes with nothing to continue, and
// the bytes C0, C1 and F5..FF are refused. A sequence broken off by another byte is refused,
// and that byte begins afresh.
#pragma once

#include <cstdint>
#include <string_view>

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
  uint32_t least_ = 0;  // the smallest code point this length may encode
  int left_ = 0;
};

// The character that begins at text[i], i moved past it; false (i moved past the bytes that
// were refused) when no well-formed character begins there.
bool next_utf8_char(std::string_view text, std::size_t& i, uint32_t& cp);
