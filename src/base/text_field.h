// Fixed-capacity NUL-terminated text, the form every text field of the session records takes.
// Anything stored is cut at the field's capacity (and at an embedded NUL), so outside input
// can never run past the end of a field.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

template <std::size_t Capacity>
struct TextField {
  static constexpr std::size_t capacity = Capacity;

  char chars[Capacity + 1] = {};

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
  void assign(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && n < Capacity && text[n] != '\0') {
      chars[n] = text[n];
      ++n;
    }
    chars[n] = '\0';
  }

  void append(std::string_view text) {
    std::size_t n = size();
    for (std::size_t i = 0; i < text.size() && n < Capacity && text[i] != '\0'; ++i) chars[n++] = text[i];
    chars[n] = '\0';
  }

  // Cuts the text to at most len characters.
  void truncate(std::size_t len) {
    if (len < size()) chars[len] = '\0';
  }
};
