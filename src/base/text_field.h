// Fixed-capacity NUL-terminated text, the form every text field of the session records takes.
// Anything stored is cut at the field's capacity in characters (and at an embedded NUL), so
// outside input can never run past the end of a field. The text is UTF-8: a character takes
// up to four bytes, and a cut never falls inside one.
#pragma once

#include "base/utf8.h"

#include <cstddef>
#include <cstring>
#include <string_view>

template <std::size_t Capacity>
struct TextField {
  static constexpr std::size_t capacity = Capacity;  // characters
  static constexpr std::size_t max_bytes = 4 * Capacity;

  char chars[max_bytes + 1] = {};

  // A field holding text (cut as assign cuts): for default values.
  static TextField of(std::string_view text) {
    TextField f;
    f.assign(text);
    return f;
  }

  const char* c_str() const { return chars; }
  char* data() { return chars; }
  std::size_t size() const { return std::strlen(chars); }
  bool empty() const { return chars[0] == '\0'; }
  std::string_view view() const { return std::string_view(chars, size()); }
  char operator[](std::size_t i) const { return chars[i]; }

  void clear() { chars[0] = '\0'; }

  // Copies up to the first NUL of text or the capacity, whichever comes first.
  void assign(std::string_view text) { put(0, text); }

  void append(std::string_view text) { put(size(), text); }

 private:
  static bool continuation(char c) { return is_continuation(static_cast<uint8_t>(c)); }

  // text after the first n bytes.
  void put(std::size_t n, std::string_view text) {
    n = n < max_bytes ? n : max_bytes;
    std::size_t count = 0;  // the characters held: the bytes that begin one
    for (std::size_t i = 0; i < n; ++i) count += !continuation(chars[i]);
    const std::size_t start = n;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '\0'; ++i) {
      const bool begins = !continuation(text[i]);
      if ((begins && count == Capacity) || n == max_bytes) break;
      count += begins;
      chars[n++] = text[i];
    }
    if (n == max_bytes && i < text.size() && continuation(text[i])) {  // cut inside a character:
      while (n > start && continuation(chars[n - 1])) --n;             // its start goes too
      if (n > start) --n;
    }
    chars[n] = '\0';
  }
};
