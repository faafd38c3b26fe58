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

// A carry longer than a line holds would be cut; a new line after nxt takes the rest so no
// word is lost.
static LineNode* split_long_carry(LineNode* nxt, const std::string& carry) {
  const std::size_t fits = line_fit(carry);
  note_text_change(call.buffer, nxt);
  nxt->text.assign(carry, 0, fits);
  if (fits >= carry.size()) return nxt;
  LineNode* extra = new_line_node();
  if (!extra) return nxt;  // out of memory: the rest is cut, as a full field cuts
  std::string rest = carry.substr(fits);
  rest.erase(0, rest.find_first_not_of(' '));  // a leading space would end the paragraph
  extra->text.assign(rest, 0, line_fit(rest));
  extra->line_end.assign(SOFT_END);
  link_after(call.buffer, nxt, extra);
  return nxt;
}

// A first word that reaches past the wrap column cannot wrap: it keeps a line of its own
// (cut only at what a line holds) and the words after it go on. Wrapping it would leave one
// letter a line and run the next words together.
static bool split_after_long_word(std::string& joined, std::string& carry) {
  const std::string_view text(joined);
  const std::size_t threshold = static_cast<std::size_t>(call.settings.width - 8);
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
  LineNode* nxt = cur->next;
  while (nxt && !nxt->text.empty() && nxt->text[0] != ' ') {
    std::string joined(cur->text);
    const bool sentence = !joined.empty() && std::strchr(SENTENCE_ENDS, joined.back());
    joined += sentence ? "  " : " ";
    joined += nxt->text;
    std::string carry;  // a join of two full lines can carry more than a line holds
    if (!split_after_long_word(joined, carry)) wrap_line(joined, carry, call.settings.width);
    trim_right(joined);
    if (joined.empty()) joined.push_back(' ');
    note_text_change(call.buffer, cur);
    cur->text = std::move(joined);
    cur->line_end.assign(SOFT_END);
    if (!carry.empty()) {
      cur = split_long_carry(nxt, carry);
    } else {
      unlink_line(call.buffer, nxt);  // numbered afresh once the paragraph is done
    }
    nxt = cur->next;
  }
  note_text_change(call.buffer, cur);
  cur->line_end.assign(HARD_END);
  line_count(call.buffer);
}
