// The quote marks a line of a message begins with, as FidoNet-style quoting writes them
// (" AB> ", "AB> CD> ", ">> "): a quoted paragraph wraps with them on every line, and never
// joins text behind other marks or none. No I/O.
#pragma once

#include <cstddef>
#include <string_view>

// The bytes of the marks text begins with; 0 for none. A mark is up to four spaces, up to
// three letters or digits (initials), one or more '>', and the one space after them (or the
// text's end); marks may follow one another.
std::size_t quote_marks_length(std::string_view text);
// The marks a paragraph beginning with text wraps behind on each of its lines, as many bytes
// of text as they are; 0 for none, or for marks so long that a line of columns would leave
// less than half of itself for the text behind them.
std::size_t wrapping_marks_length(std::string_view text, std::size_t columns);
// The marks a paragraph's text wraps behind: wrapping_marks_length's, less a last mark at
// the text's end ("AB>" with no space after it), which has no text behind it to wrap.
std::size_t paragraph_marks_length(std::string_view text, std::size_t columns);
