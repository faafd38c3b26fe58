// Case folding through utf8proc.
#include "text/case_fold.h"

#include <utf8proc.h>

#include <cstdlib>

#include "text/columns.h"

// ASCII text is folded here byte by byte and never reaches utf8proc. Other text is folded and then
// composed, so an accent typed apart from its letter gives the same bytes as the single accented
// character.
std::string folded_case(std::string_view text) {
  if (is_ascii(text)) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return out;
  }
  utf8proc_uint8_t* folded = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()), &folded,
                   static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE | UTF8PROC_STABLE));
  // A negative count is utf8proc's error, as for malformed UTF-8: only A to Z are changed then,
  // and the length stays the same.
  if (n < 0) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return out;
  }
  std::string out(reinterpret_cast<const char*>(folded), static_cast<std::size_t>(n));
  // utf8proc_map allocates its result with malloc, so it is freed here once copied.
  std::free(folded);
  return out;
}

// Unlike folded_case this decomposes: "É", two bytes, becomes "e" and a combining accent, three
// bytes.
std::string matching_form(std::string_view character) {
  if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80) {
    const char c = character[0];
    return std::string(1, static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  }
  utf8proc_uint8_t* folded = nullptr;
  const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(character.data()),
                                          static_cast<utf8proc_ssize_t>(character.size()), &folded,
                                          static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_DECOMPOSE | UTF8PROC_STABLE));
  if (n < 0) return std::string(character);
  std::string out(reinterpret_cast<const char*>(folded), static_cast<std::size_t>(n));
  std::free(folded);
  return out;
}
