// reformat_paragraph.
#include "edit/reformat.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/call.h"
#include "buffer/line_buffer.h"
#include "comm/output.h"
#include "edit/input_line.h"
#include "edit/numbers.h"
#include "edit/text_entry.h"
#include "text/columns.h"
#include "text/quote_marks.h"

// A carry (behind the paragraph's quote marks) longer than a line holds would be cut; a new
// line after nxt takes the rest so no word is lost.
static LineNode* split_long_carry(LineNode* nxt, const std::string& marks, const std::string& carry) {
  const std::string text = marks + carry;
  const std::size_t fits = line_fit(text);
  note_text_change(call.buffer, nxt);
  nxt->text.assign(text, 0, fits);
  if (fits >= text.size()) return nxt;
  LineNode* extra = new_line_node();
  if (!extra) return nxt;  // out of memory: the rest is cut, as a full field cuts
  std::string rest = text.substr(fits);
  rest.erase(0, rest.find_first_not_of(' '));  // a leading space would end the paragraph
  rest.insert(0, marks);
  extra->text.assign(rest, 0, line_fit(rest));
  extra->line_end.assign(SOFT_END);
  link_after(call.buffer, nxt, extra);
  return nxt;
}

// A first word that reaches past the wrap column (of a call width columns wide) cannot wrap:
// it keeps a line of its own (cut only at what a line holds) and the words after it go on.
// Wrapping it would leave one letter a line and run the next words together.
static bool split_after_long_word(std::string& joined, std::string& carry, int width) {
  const std::string_view text(joined);
  const std::size_t threshold = static_cast<std::size_t>(width - 8);
  const std::size_t space = text.find(' ', 1);
  const auto columns_to = [&](std::size_t at) { return text_columns(text.substr(0, at)); };
  if (text_columns(text) <= threshold || (space != std::string_view::npos && columns_to(space) <= threshold))
    return false;
  const std::size_t end = std::min(space == std::string_view::npos ? text.size() : space, line_fit(text));
  carry.assign(text.substr(end));
  carry.erase(0, carry.find_first_not_of(' '));  // a leading space would end the paragraph
  joined.resize(end);
  return true;
}

// Whether a line goes on the paragraph behind these quote marks (none: plain text): it has
// the same marks, no others, and text after them that does not begin with a space.
static bool goes_on(std::string_view text, std::string_view marks) {
  return quote_marks_length(text) == marks.size() && text.substr(0, marks.size()) == marks &&
         text.size() > marks.size() && text[marks.size()] != ' ';
}

void reformat_paragraph() {
  const uint16_t n = line_count(call.buffer);
  if (n < 2) return;
  send_color(COLOR_LOADING);
  print_fmt("\n(%u-%u) Reformat paragraph from which line #: ", 1u, static_cast<unsigned>(n - 1));
  const std::string answer = read_line_number();
  if (answer.empty()) {
    send_text("\nAborted\n");
    return;
  }
  const uint16_t start = prompt_number(answer);
  if (start < 1 || start >= line_count(call.buffer)) {
    send_text("\nAborted");
    return;
  }
  reformat_from(start);
}

void reformat_from(uint16_t start) {
  LineNode* cur = line_at(call.buffer, start);
  if (!cur) return;
  // A quoted paragraph wraps behind its marks, which every line of it keeps; it never takes
  // in a line behind other marks, or plain text.
  const std::string marks = cur->text.substr(0, quote_marks_length(cur->text));
  if (wrapping_marks_length(cur->text, static_cast<std::size_t>(call.settings.width)) != marks.size()) return;
  const int width = call.settings.width - static_cast<int>(marks.size());  // the marks are ASCII
  // Each line takes in the next one of the paragraph and wraps again; the last one wraps as
  // long as it is too long (a narrow caller's quote), on new lines while the limit allows.
  for (LineNode* nxt = cur->next;; nxt = cur->next) {
    const bool joins = nxt && goes_on(nxt->text, marks);
    std::string joined = cur->text.substr(marks.size());
    if (joins) {
      const bool sentence = !joined.empty() && std::strchr(SENTENCE_ENDS, joined.back());
      joined += sentence ? "  " : " ";
      joined += std::string_view(nxt->text).substr(marks.size());
    }
    std::string carry;  // a join of two full lines can carry more than a line holds
    if (!split_after_long_word(joined, carry, width)) wrap_line(joined, carry, width);
    if (!joins && (carry.empty() || line_count(call.buffer) >= call.settings.max_lines)) break;
    trim_right(joined);
    if (joined.empty()) joined.push_back(' ');
    joined.insert(0, marks);
    if (const std::size_t fits = line_fit(joined); fits < joined.size()) {  // the marks took bytes a line holds
      std::string over = joined.substr(fits);
      over.erase(0, over.find_first_not_of(' '));
      carry = carry.empty() ? over : over + " " + carry;
      joined.resize(fits);
    }
    note_text_change(call.buffer, cur);
    cur->text = std::move(joined);
    cur->line_end.assign(SOFT_END);
    if (carry.empty()) {
      unlink_line(call.buffer, nxt);  // numbered afresh once the paragraph is done
      continue;
    }
    if (!joins) {  // a line of its own for the rest
      nxt = new_line_node();
      if (!nxt) break;
      link_after(call.buffer, cur, nxt);
    }
    cur = split_long_carry(nxt, marks, carry);
  }
  note_text_change(call.buffer, cur);
  cur->line_end.assign(HARD_END);
  line_count(call.buffer);
}
