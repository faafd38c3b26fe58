// Quote marks at a line's start.
#include "text/quote_marks.h"

namespace {

bool initial(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The end of the mark that begins at i, or i when none does.
std::size_t mark_end(std::string_view text, std::size_t i) {
  std::size_t k = i;
  for (int n = 0; n < 4 && k < text.size() && text[k] == ' '; ++n) ++k;
  for (int n = 0; n < 3 && k < text.size() && initial(text[k]); ++n) ++k;
  if (k >= text.size() || text[k] != '>') return i;
  while (k < text.size() && text[k] == '>') ++k;
  if (k == text.size()) return k;
  return text[k] == ' ' ? k + 1 : i;  // "a>b" or "->" is text, not a quote
}

}  // namespace

std::size_t quote_marks_length(std::string_view text) {
  std::size_t at = 0;
  for (std::size_t next; (next = mark_end(text, at)) != at;) at = next;
  return at;
}

std::size_t wrapping_marks_length(std::string_view text, std::size_t columns) {
  const std::size_t marks = quote_marks_length(text);
  return 2 * marks <= columns ? marks : 0;  // the marks are ASCII: a column a byte
}

std::size_t paragraph_marks_length(std::string_view text, std::size_t columns) {
  std::size_t at = 0;
  for (std::size_t next; (next = mark_end(text, at)) != at && text[next - 1] == ' ';) at = next;
  return 2 * at <= columns ? at : 0;
}
