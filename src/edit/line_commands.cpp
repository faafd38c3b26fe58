// delete_lines, move_lines, alter_line.
#include "edit/line_commands.h"

#include <string>

#include "base/call.h"
#include "buffer/line_buffer.h"
#include "comm/output.h"
#include "edit/input_line.h"
#include "edit/numbers.h"
#include "text/columns.h"

namespace {


// The second number of a range after "-#"; false (after "\nAborted") when it is out of range.
bool read_range_end(uint16_t first, uint16_t& last) {
  send_text("-#");
  const std::string answer = read_line_number();
  // Enter alone makes the range a single line and echoes its number, so the screen reads as if it
  // had been typed.
  if (answer.empty()) {
    last = first;
    print_fmt("%u", static_cast<unsigned>(last));
    return true;
  }
  last = prompt_number(answer);
  if (last < first || last > line_count(call.buffer)) {
    send_text("\nAborted");
    return false;
  }
  return true;
}

}  // namespace

void delete_lines() {
  const uint16_t n = line_count(call.buffer);
  if (n == 0) return;
  send_color(COLOR_PROMPT);
  print_fmt("Delete line (1-%u) #", static_cast<unsigned>(n));
  const std::string answer = read_line_number();
  uint16_t first, last;
  if (answer.empty()) {
    first = last = n;
    print_fmt("%u-#%u", static_cast<unsigned>(n), static_cast<unsigned>(n));
  } else {
    first = prompt_number(answer);
    if (first < 1 || first > line_count(call.buffer)) {
      send_text("\nAborted");
      return;
    }
    if (!read_range_end(first, last)) return;
  }
  // Both ends are included, so 3 to 5 gives a count of 3.
  delete_lines_from(call.buffer, first, static_cast<uint32_t>(last - first + 1));
  send_text("\n");
}

// Every answer is checked before the block is unlinked, so an abort leaves the text as it was.
void move_lines() {
  const uint16_t n = line_count(call.buffer);
  if (n < 2) return;
  send_color(COLOR_PROMPT);
  print_fmt("Move line (1-%u) #", static_cast<unsigned>(n));
  const std::string answer = read_line_number();
  if (answer.empty()) {
    send_text("\nAborted\n");
    return;
  }
  const uint16_t first = prompt_number(answer);
  uint16_t last = first;
  // The last line has nothing after it to extend the range, so no end is asked for.
  if (first != n) {
    if (first < 1 || first > n) {
      send_text("\nAborted");
      return;
    }
    if (!read_range_end(first, last)) return;
  }
  send_text(" to which #");
  const uint16_t t = prompt_number(read_line_number());
  // A target inside the block is refused, since it would be unlinked along with the block it has
  // to place.
  if (t < 1 || t > n || (t >= first && t <= last)) {
    send_text("\nAborted");
    return;
  }
  // The nodes are looked up while the numbers still hold, as unlinking the block renumbers the
  // lines after it. Moving 2-3 to 5 among six lines leaves 1 4 5 6, then links before 6: 1 4 5 2 3
  // 6.
  LineNode* a = line_at(call.buffer, first);
  LineNode* b = line_at(call.buffer, last);
  LineNode* target = line_at(call.buffer, t);
  unlink_block(call.buffer, a, b);
  // Up: the block's first line becomes line t. Down: its last line becomes line t.
  link_block_before(call.buffer, a, b, t < first ? target : target->next);
  line_count(call.buffer);
  send_text("\nMove complete\n");
}

// Only the first match in the line is altered.
void alter_line(uint16_t n) {
  LineNode* line = line_at(call.buffer, n);
  if (!line) return;
  const int w = call.settings.width;
  send_text("\nString to alter? ");
  const std::string s = input_line({.max_len = static_cast<uint8_t>(w - 7), .mode = INPUT_TEXT, .codes = true});
  if (s.empty()) return;
  const std::string text(line->text);
  const std::size_t at = text.find(s);
  if (at == std::string::npos) {
    send_text("\nString not found.\n");
    return;
  }
  const Paint paint = paint_at_line(line, call.colour_form);
  std::string listed = "\n";  // built up, not added: GCC 12 warns of a restrict overlap in "\n" + s + "\n"
  listed += shown_line(text, paint);
  listed += '\n';
  send_text(listed.c_str());
  // The marks under the string, column by column.
  const std::size_t before = text_columns(std::string_view(text).substr(0, at)), marked = text_columns(s);
  for (std::size_t i = 0; i < before; ++i) send_text(" ");
  for (std::size_t i = 0; i < marked; ++i) send_text("^");
  send_text("\nText to replace string? ");
  // With a width of 80, a 60-column text and a 5-column match, 73 - 55 leaves 18 columns for the
  // replacement.
  const int bound = (w - 7) - static_cast<int>(text_columns(text) - marked);
  // No character can be typed when nothing fits (a line longer than a typed one).
  const std::string r =
      input_line({.max_len = static_cast<uint8_t>(bound > 0 ? bound : 0), .mode = INPUT_TEXT, .codes = true});
  if (r.empty()) {
    send_text("\nDelete string from line? (y-N) ");
    // Enter gives an empty string, whose [0] is '\0', so it counts as No.
    if (input_line({.max_len = 1, .mode = INPUT_YES_NO})[0] != 'Y') return;
  }
  const std::string altered = text.substr(0, at) + r + text.substr(at + s.size());
  // Noted while the line still holds its old text.
  note_text_change(call.buffer, line);
  line->text.assign(altered, 0, line_fit(altered));
  print_fmt("\nLine #%03u now reads:\n", static_cast<unsigned>(n));
  send_text(shown_line(line->text, paint).c_str());
}
