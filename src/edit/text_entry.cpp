// Text entry and word wrap.
#include "edit/text_entry.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/call.h"
#include "base/scope_exit.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "comm/status_line.h"
#include "edit/input_line.h"
#include "text/columns.h"

const char RULER[] = "\n    [----+----1----+----2----+----3----+----4----+----5----+----6----+----7--";

void show_ruler() {
  send_color(COLOR_PROMPT);
  std::string ruler = RULER;
  const std::size_t max = static_cast<std::size_t>(call.settings.width - 1);
  if (ruler.size() > max) ruler.resize(max);
  print_fmt("%s]", ruler.c_str());
  send_color(COLOR_TEXT);
}

namespace {
struct Cluster {
  std::size_t begin;
  std::size_t col;  // the column it starts in
  bool space;
};
}  // namespace

std::size_t wrap_line(std::string& text, std::string& carry, int width, bool column_a_byte) {
  const std::size_t threshold = static_cast<std::size_t>(width - 8);
  carry.clear();
  trim_right(text);
  if (text.empty()) text.push_back(' ');
  const bool ascii = column_a_byte || one_column_a_byte(text);
  std::size_t len = ascii ? text.size() : text_columns(text);
  if (len < threshold || text.find(' ') == std::string::npos) return 0;
  if (ascii) {
    // A column a byte: the last space from column 1 to the margin ends the line; every column
    // after it up to the margin is erased, and what stands in them goes on the next line.
    std::size_t space = text.rfind(' ', std::min(threshold, text.size() - 1));
    if (space == std::string::npos) space = 0;
    carry.assign(text, space + 1);
    text.resize(space + 1);
    trim_right(text);
    if (text.empty()) text.push_back(' ');
    return threshold - space;
  }
  std::size_t erased = 0;
  // The clusters, where each begins and in which column.
  std::vector<Cluster> clusters;
  clusters.reserve(text.size());
  for (std::size_t i = 0, col = 0; i < text.size();) {
    std::size_t w = 1;
    const std::size_t end = ascii ? i + 1 : next_cluster(text, i, w);
    clusters.push_back({i, col, end == i + 1 && text[i] == ' '});
    col += w;
    i = end;
  }
  std::string& moved = carry;
  if (len > threshold) {  // what lies beyond the last column a word can end in
    std::size_t k = 0;
    while (k < clusters.size() && (k + 1 < clusters.size() ? clusters[k + 1].col : len) <= threshold + 1) ++k;
    if (k < clusters.size()) {
      moved = text.substr(clusters[k].begin);
      text.resize(clusters[k].begin);
      len = clusters[k].col;
      clusters.resize(k);
    }
  }
  // Back from the margin a column at a time to the space before the last word: each column
  // is erased on the screen, each cluster that starts in it goes to the next line.
  for (std::size_t p = threshold; p >= 1; --p) {
    std::size_t first = clusters.size();
    while (first > 0 && clusters[first - 1].col >= p) --first;
    if (first < clusters.size() && clusters[first].col == p && clusters[first].space) break;
    ++erased;
    if (first < clusters.size()) {
      moved.insert(0, text, clusters[first].begin);
      text.resize(clusters[first].begin);
      clusters.resize(first);
    }
  }
  trim_right(text);
  if (text.empty()) text.push_back(' ');
  return erased;
}

uint16_t text_entry(uint16_t first) {
  take_caller_window();
  const int w = call.settings.width;
  std::string carry;  // a line's worth at most: a typed line is shorter than a line
  std::string prompt;
  std::string before_prompt;  // the last line's end on the screens (a wrap's erasing), sent with the next prompt
  uint16_t n = first;
  // The limit is on the lines the buffer holds, wherever they go in (insertion too). 0 is
  // where the 16-bit number after a full buffer of 65535 lines wraps to: no room left.
  uint32_t lines = line_count(call.buffer);
  const bool room = n != 0 && lines < call.settings.max_lines;
  // New lines go in behind `before` (at the head when null), each in constant time; the lines
  // after them are numbered afresh once, when the entry ends however it ends.
  LineNode* before = n > 1 ? line_at(call.buffer, static_cast<uint16_t>(n - 1)) : nullptr;
  const ScopeExit renumber([] { line_count(call.buffer); });
  if (room) show_ruler();
  while (room && lines < call.settings.max_lines) {
    PendingNode node;
    if (!node) {
      send_text((before_prompt + "\nOut of memory\n").c_str());
      return 0;
    }
    prompt.swap(before_prompt);  // the number in its colour, then the text's colour: one text
    before_prompt.clear();
    append_color(prompt, COLOR_LINE_NUMBER);
    prompt += '\n';
    append_line_number(prompt, n);
    append_color(prompt, COLOR_TEXT);
    // A wrapped paragraph goes on in the colour its codes left it in.
    if (call.colour_form != ColourForm::NONE && call.settings.graphics && before && before->line_end.view() != HARD_END)
      prompt += paint_sgr(paint_after(before->text, call.colour_form, paint_at_line(before, call.colour_form)), COLOR_TEXT);
    if (!carry.empty()) call.input_template = carry;
    carry.clear();
    call.typing_at = n;
    int columns = -1;
    node->text = input_line({.max_len = static_cast<uint8_t>(w - 7), .mode = INPUT_TEXT, .auto_return = true, .codes = true,
                             .lead = prompt, .columns = &columns});
    call.typing_at = 0;
    // An empty line ends the entry only when nothing follows it: in a paste the text that has
    // already arrived behind it is more text (an empty line between paragraphs), not commands.
    if (node->text.empty() && !typed_ahead() && !paste_goes_on()) return n;
    node->number = n;
    show_status_line(STATUS_TIME);
    const bool column_a_byte = one_column_a_byte(node->text);  // as most lines are: counted once
    bool trimmed = false;
    const std::size_t len = column_a_byte ? node->text.size()
                            : columns >= 0 ? static_cast<std::size_t>(columns)
                                           : text_columns(node->text);
    const char last = node->text.empty() ? '\0' : node->text.back();
    if (static_cast<int>(len) < w - 8 || std::strchr(SENTENCE_ENDS, last)) {
      node->line_end.assign(HARD_END);
    } else {
      node->line_end.assign(SOFT_END);
      // The last line there is room for keeps its last word: no line is left to carry it to.
      if (last != ' ' && lines + 1 < call.settings.max_lines) {
        // Each column the moved word leaves, erased on the screens (a line has at most 80).
        static const std::string erasing = [] {
          std::string each;
          for (int i = 0; i < 80; ++i) each += "\b \b";
          return each;
        }();
        const std::size_t erased = wrap_line(node->text, carry, call.settings.width, column_a_byte);  // trims it too
        before_prompt.append(erasing, 0, 3 * std::min<std::size_t>(erased, 80));
        trimmed = true;
      }
    }
    if (!trimmed) trim_right(node->text);
    if (before ? before->next : call.buffer.head) {
      append_color(before_prompt, COLOR_LIMIT);
      before_prompt += "\n(Inserting)";
    }
    LineNode* added = node.release();
    if (before) link_after(call.buffer, before, added);
    else link_block_before(call.buffer, added, added, call.buffer.head);  // at the head
    before = added;
    ++lines;
    if (n == 65535) break;  // the next number does not exist
    ++n;
  }
  append_color(before_prompt, COLOR_LIMIT);
  if (paste_goes_on()) {  // what did not fit is left out, and said once
    drop_paste();
    before_prompt += "\nThe rest of the paste did not fit: it was left out.";
  }
  send_text((before_prompt + "\nMaximum lines allowed already entered.\n").c_str());
  return 0;
}
