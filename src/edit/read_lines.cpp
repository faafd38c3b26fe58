// read_lines.
#include "edit/read_lines.h"

#include <cstring>
#include <string>

#include "base/call.h"
#include "buffer/line_buffer.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "text/cp437.h"
#include "edit/input_line.h"
#include "edit/numbers.h"
#include "text/columns.h"

// The start line the caller chooses when the text is longer than a screen.
static uint16_t ask_start_line(uint16_t n) {
  send_color(COLOR_PROMPT);
  print_fmt("\nRead from line # (1-%u): ", static_cast<unsigned>(n));
  const std::string answer = input_line({.max_len = 5, .mode = INPUT_DIGITS});
  uint16_t start = 1;
  if (answer.empty()) {
    send_text("1");
  } else {
    // The number wraps in 16 bits before the range check, so 65537 arrives as 1 and passes.
    start = prompt_number(answer.c_str());
    if (start < 1 || start > n) {
      // Rubs out the refused answer digit by digit, so the 1 stands in its place.
      for (std::size_t i = 0; i < answer.size(); ++i) send_text("\b \b");
      send_text("1");
      start = 1;
    }
  }
  send_text("\n[Space] to halt\n");
  return start;
}

// Returns the number of the last line sent, also when the listing was halted there, and 0 for an
// empty text.
uint16_t read_lines() {
  const uint16_t n = line_count(call.buffer);
  if (n == 0) return 0;
  const uint16_t start = call.settings.screen_length < n ? ask_start_line(n) : 1;
  uint16_t reached = 0;
  std::string line;
  renumber_lines(call.buffer);  // the numbers shown
  LineNode* first = line_at(call.buffer, start);
  Paint paint = paint_at_line(first, call.colour_form);  // the colour codes' colour, line to line
  for (LineNode* p = first; p; p = p->next) {
    reached = p->number;
    // PAGING_LINES is set only around the line break below, so the text of a line goes out under
    // the time check alone.
    call.paging_mode = PAGING_TIME_CHECK;
    line.clear();  // the number and the text in their colours, as one text
    append_color(line, COLOR_LINE_NUMBER);
    append_line_number(line, p->number);
    append_color(line, COLOR_TEXT);
    if (call.colour_form == ColourForm::NONE) {
      append_with_control_glyphs(line, p->text);  // shown, never obeyed
    } else {
      line += shown_line(p->text, paint);
      // Colours carry over a soft line end; a hard one starts the next line with a default Paint.
      paint = p->line_end.view() == HARD_END ? Paint{} : paint_after(p->text, call.colour_form, paint);
    }
    send_text(line.c_str());
    // A long line counts as one more towards the page: at width 80, text of 75 columns or more.
    if (static_cast<int>(text_columns(p->text)) > call.settings.width - 6) ++call.lines_sent;
    call.paging_mode = PAGING_LINES;
    if (send_text("\n") == 1) break;
    if (get_key() == ' ') break;
  }
  // Both breaks and the normal end of the loop come through here, so paging never stays on for the
  // caller.
  call.paging_mode = PAGING_OFF;
  return reached;
}
