// Drawing the grid on a terminal: a frame is compared with what the terminal shows and only
// the cells that changed are sent, as one run of bytes. No I/O here.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"

struct Frame {
  int cols = 0, rows = 0;
  std::vector<Cell> cells;
  int cursor_col = 0, cursor_row = 0;
  bool cursor_visible = false;
};

Frame frame_of(const ScreenState& s);
// A cell's character as a UTF-8 terminal shows it: a control character as the PC's glyph for
// that byte, the second half of a wide character as nothing.
void append_cell_glyph(std::string& out, uint32_t ch);

// The frame as a terminal of term_rows shows it: the status row (the grid's last) on the
// terminal's last row, and above it as much of the text window as fits, the rows around the
// cursor when not all of it does. A larger terminal gets blank rows between them.
Frame fit_to_rows(const Frame& f, int term_rows);

// Appends to out the bytes that turn a terminal showing `shown` (null: unknown, so all of
// it is drawn) into `next`, clipped to a terminal of term_cols by term_rows. Glyphs go out
// as UTF-8, or as ASCII with "?" for the rest when utf8 is false.
void render_frame(const Frame* shown, const Frame& next, int term_cols, int term_rows, bool utf8,
                  std::string& out);

// A terminal as the drawing knows it: what it shows, and the bytes that bring it to the next
// frame. The terminal console and the spy draw through one, so both show the same.
class TerminalView {
 public:
  // Appends to out (a bell first when asked) what turns the terminal of term_cols by
  // term_rows into frame, fitted to its rows.
  void draw(const Frame& frame, int term_cols, int term_rows, bool utf8, bool bell, std::string& out);
  // The terminal was drawn over (a shell, a resize): all of it next time.
  void forget() { valid_ = false; }
  // What it shows, or null when that is not known.
  const Frame* shown() const { return valid_ ? &shown_ : nullptr; }

 private:
  Frame shown_;
  bool valid_ = false;
};

// The SGR sequence for a PC text attribute (bright foregrounds as the bright colours).
std::string sgr_for_attr(uint8_t attr);
