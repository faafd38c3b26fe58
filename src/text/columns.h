// How much room text takes: the columns a character fills on a terminal, the grapheme
// clusters a line may be broken between, and UTF-8 written out. The text inside the program
// is UTF-8; Unicode's own data (utf8proc) gives the widths and the breaks, no table of ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"  // append_utf8, the one encoder

// The columns a character fills: 2 for East Asian wide characters and emoji, 0 for combining
// marks and other characters with no width of their own, 1 for the rest. A control
// character counts 1, as the code page shows it as a glyph.
namespace columns_detail {
// Text beyond ASCII uses a few dozen letters over and over: the last width asked for each
// slot is kept (utf8proc's tables are several lookups a character).
struct Known {
  uint32_t cp = 0;  // 0: none yet (no character below A0h comes here)
  int width = 0;
};
inline Known known[256];
int looked_up(uint32_t cp);  // utf8proc's width, kept in its slot
}  // namespace columns_detail
inline int char_columns(uint32_t cp) {
  if (cp < 0xA0) return 1;  // ASCII, and the C1 controls, shown as "?"
  const columns_detail::Known& k = columns_detail::known[(cp ^ (cp >> 8)) & 0xFF];
  return k.cp == cp ? k.width : columns_detail::looked_up(cp);
}
// Every width and cut below leaves the colour codes of the call's form (text/colour_codes)
// out: a code is a piece of its own of no column, an unknown one a "?" of one.
// The columns of UTF-8 text (a malformed byte counts 1, as the "?" it shows as).
std::size_t text_columns(std::string_view text);
// The end of the grapheme cluster that begins at text[i] (a character and the marks and
// joiners that belong to it; a malformed byte stands alone); cols is set to its columns.
std::size_t next_cluster(std::string_view text, std::size_t i, std::size_t& cols);
// These take any bytes (a malformed byte is a character of one column, "?") and always make
// progress: a loop that cuts text with them ends.
// The bytes of the longest start of text that is whole clusters within cols columns; a
// cluster wider than cols on its own is cut between its characters, and the first character
// is taken whatever its width, so that text that is not empty gives at least one when cols > 0.
std::size_t prefix_within_columns(std::string_view text, std::size_t cols);
// The bytes of the longest start of text that is whole characters within max_bytes bytes; a
// continuation byte that continues nothing is a character of its own, so a cut of 4 bytes or
// more always keeps at least one.
std::size_t prefix_within_bytes(std::string_view text, std::size_t max_bytes);
// Whether cp is a character a text line can hold that is neither a control nor a space
// other than " ": letters, marks, digits, punctuation and symbols, assigned and not private.
bool printable_char(uint32_t cp);
// Where the pieces of a line of text begin when it is shown in rows of width columns (the
// first at 0); a character is never split, and a wide one that does not fit begins a row. A
// cluster wider than a row is shown a character at a time.
std::vector<std::size_t> row_starts(std::string_view text, std::size_t width);
// Whether every byte is ASCII.
bool is_ascii(std::string_view text);
// Whether each byte of text is a column: ASCII with no colour code of the call's form.
bool one_column_a_byte(std::string_view text);
