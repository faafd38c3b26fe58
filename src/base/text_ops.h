// The small string operations the start-up and the file readers share, and number reading
// as the switches, the prompts and the ANSI parameters read numbers.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Skips spaces and tabs at the start of text, moving the rest down in place.
char* trim_left(char* text);
// Removes trailing line feeds and carriage returns in place.
char* strip_newline(char* text);
// Upper-cases ASCII letters in place (bytes above 7Fh are left alone, as DOS strupr does).
char* upper_case(char* text);
char upper_char(char c);

// Reads a number as the C library's atol does (white space, a sign, digits up to the first
// non-digit; none gives 0), in the 32-bit long of the editor's number fields: digits past
// the range wrap modulo 2^32 instead of overflowing.
int32_t atol32(std::string_view text);

// The bytes at the start of text that are printable ASCII (20h to 7Eh): the bulk of what is
// typed and echoed, measured eight bytes at a time.
std::size_t printable_ascii_run(std::string_view text);
// The same for the eight bytes at p (all of them there): 0 to 8.
inline std::size_t printable_of_eight(const char* p) {
  constexpr uint64_t ONES = 0x0101010101010101u, HIGH = ONES * 0x80;
  uint64_t w;
  __builtin_memcpy(&w, p, 8);
  // A byte with its high bit set, one of 7Fh and up (adding 1 sets it), one below 20h
  // (subtracting 20h borrows into it): the word is not all printable. A carry or a borrow
  // only runs upward, so the lowest byte marked is the first that is not printable.
  const uint64_t bad = (w | (w + ONES) | ((w - ONES * 0x20) & ~w)) & HIGH;
  if (bad == 0) return 8;
  if constexpr (std::endian::native == std::endian::little) return static_cast<std::size_t>(std::countr_zero(bad)) / 8;
  std::size_t n = 0;
  while (p[n] >= 0x20 && p[n] <= 0x7E) ++n;
  return n;
}
// How many bytes text begins with that go to a UTF-8 caller as they are: none below 20h and
// no C2h (the only byte that can begin a C1 control).
std::size_t utf8_plain_run(std::string_view text);
// The bytes at the start of text that are ASCII (below 80h), likewise.
std::size_t ascii_run(std::string_view text);

// True when name begins with prefix, compared without regard to ASCII case.
bool starts_with_nocase(std::string_view name, std::string_view prefix);
bool equals_nocase(std::string_view a, std::string_view b);
// The text without its leading and trailing spaces and tabs.
std::string trimmed_copy(std::string_view text);
// The lines of a text, ended by LF or CR LF (a last line without an end counts).
std::vector<std::string> text_lines(std::string_view text);
// A character that no stored or shown text holds: the C0 and C1 controls and DEL (commands to
// a terminal), the bidirectional embeddings, overrides and isolates (one left open shows the
// rest of a line in another order than it holds), the line and paragraph separators, the tag
// characters and the noncharacters. The marks a right-to-left writer needs (U+200E, U+200F,
// U+061C) are none of these.
inline bool unsafe_char(uint32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
  if (cp < 0x2028) return false;
  if (cp <= 0x202E) return true;                                                // separators, embeddings, overrides
  if (cp >= 0x2066 && cp <= 0x2069) return true;                                // isolates
  if ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE) return true;  // noncharacters
  return cp >= 0xE0000 && cp <= 0xE007F;                                        // tags
}
// The UTF-8 text without its unsafe characters: what a BBS's file says is shown or saved as
// text, never as a command to the caller's terminal. Bytes that are no well-formed UTF-8 are
// left out too (a code page 437 text is decoded first).
std::string without_controls(std::string_view text);
// Likewise in place, for the characters beyond ASCII alone (a loaded file's TAB and the like
// keep their meaning); how many were dropped.
std::size_t drop_unsafe_beyond_ascii(std::string& text);

// One switch letter and its value text, as the command line's parser splits an argument.
struct SwitchArg {
  char letter;             // upper-cased; 0 for a lone "-"
  const char* value;       // text after the letter
};
// Splits an argument that starts with "-"; false for one that does not.
bool split_switch(const char* arg, SwitchArg& out);
