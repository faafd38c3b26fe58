// Frame diffing: cursor moves, colour changes and glyphs for the cells that differ.
#include "console/render.h"

#include <algorithm>

#include "text/columns.h"
#include "text/cp437.h"

// Flattens the grid into a frame stored strictly row by row, so that later steps can find a cell
// at row * cols + column and compare two frames index by index.
Frame frame_of(const ScreenState& s) {
  Frame f;
  f.cols = s.screen_cols;
  f.rows = s.screen_rows;
  f.cells.resize(static_cast<std::size_t>(s.screen_cols) * s.screen_rows);
  for (int r = 0; r < s.screen_rows; ++r)
    for (int c = 0; c < s.screen_cols; ++c) {
      // Rows are reached through row_start, so their order in the grid's arrays need not be their
      // order on the screen.
      const std::size_t i = s.row_start[static_cast<std::size_t>(r)] + static_cast<std::size_t>(c);
      f.cells[static_cast<std::size_t>(r) * s.screen_cols + static_cast<std::size_t>(c)] = Cell{s.narrow[i] != NARROW_ELSEWHERE ? s.narrow[i] : s.wide[i], s.attrs[i]};
    }
  f.cursor_col = s.cursor_col;
  f.cursor_row = s.cursor_row;
  // A cursor outside the grid is kept as it is but marked invisible, and render_frame then never
  // moves to it.
  f.cursor_visible = s.cursor_row < s.screen_rows && s.cursor_col < s.screen_cols;
  return f;
}

// The second half of a wide character adds nothing, since the first half's glyph already covers
// it. Control values come out as code page glyphs, because sent raw the terminal would act on
// them.
void append_cell_glyph(std::string& out, uint32_t ch) {
  if (ch == CELL_WIDE_TAIL) return;
  if (ch < 0x20 || ch == 0x7F) out += cp437_utf8(static_cast<uint8_t>(ch));
  else if ((ch >= 0x80 && ch <= 0x9F) || ch > 0x10FFFF) out += '?';  // a C1 control is no glyph
  else append_utf8(out, ch);
}

// ANSI colour index of each PC colour 0..7.
constexpr int ANSI_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The leading 0 drops bold, blink and colours left by the cell before. Attribute 0x1E gives
// foreground 6, ANSI 3, bright, so 93, and background 1, ANSI 4, so 44: ESC[0;93;44m.
std::string sgr_for_attr(uint8_t attr) {
  const int fg = ANSI_OF_PC[attr & 7];
  const int bg = ANSI_OF_PC[(attr >> 4) & 7];
  std::string s = "\x1b[0;" + std::to_string((attr & 0x08) ? 90 + fg : 30 + fg) + ";" + std::to_string(40 + bg);
  if (attr & 0x80) s += ";5";
  return s + "m";
}

static void move_to(std::string& out, int col, int row) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

// The last row stays last on the terminal, and the rows above it are cropped or padded with
// blanks. Below two rows there is no room for both parts, so the frame is returned unchanged and
// render_frame clips it.
Frame fit_to_rows(const Frame& f, int term_rows) {
  if (term_rows < 2 || f.rows < 2 || term_rows == f.rows) return f;
  Frame out;
  out.cols = f.cols;
  out.rows = term_rows;
  out.cells.assign(static_cast<std::size_t>(f.cols) * term_rows, Cell{' ', 0x07});
  const int window = f.rows - 1, room = term_rows - 1;
  // Which window row shows first: the top, unless the cursor would fall below the room.
  int top = 0;
  // With 25 rows on a terminal of 20, window is 24 and room 19: a cursor on row 22 gives top 4 and
  // shows on row 18, just above the status row.
  if (window > room) top = std::clamp(f.cursor_row - (room - 1), 0, window - room);
  for (int r = 0; r < std::min(window, room); ++r)
    std::copy_n(f.cells.begin() + static_cast<std::ptrdiff_t>(top + r) * f.cols, f.cols,
                out.cells.begin() + static_cast<std::ptrdiff_t>(r) * f.cols);
  std::copy_n(f.cells.begin() + static_cast<std::ptrdiff_t>(window) * f.cols, f.cols,
              out.cells.begin() + static_cast<std::ptrdiff_t>(room) * f.cols);
  out.cursor_col = f.cursor_col;
  out.cursor_row = f.cursor_row == window ? room : f.cursor_row - top;
  out.cursor_visible = f.cursor_visible && out.cursor_row >= 0 && out.cursor_row < term_rows;
  return out;
}

void render_frame(const Frame* shown, const Frame& next, int term_cols, int term_rows, bool utf8,
                  std::string& out) {
  // Frames of different sizes cannot be compared by index, so everything is drawn anew.
  if (shown && (shown->cols != next.cols || shown->rows != next.rows)) shown = nullptr;
  const int cols = std::min(next.cols, term_cols);
  const int rows = std::min(next.rows, term_rows);
  std::string body;
  // No real position or attribute is -1, so the first cell drawn always sends its move and colour.
  int at_col = -1, at_row = -1, attr = -1;
  const auto tail_at = [&](const Frame& f, int r, int c) { return c < f.cols && f.cells[r * f.cols + c].ch == CELL_WIDE_TAIL; };
  // A character that fills two cells, with its second half after it.
  const auto wide_at = [&](int r, int c) {
    const uint32_t ch = next.cells[r * next.cols + c].ch;
    return ch >= 0x1100 && ch != CELL_WIDE_TAIL && char_columns(ch) == 2 && tail_at(next, r, c + 1);
  };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell cell = next.cells[r * next.cols + c];
      // A wide character fills its cell and the next: drawn whole when either changed, and
      // as a blank where it has no second half (or the terminal no room for it).
      const bool head = wide_at(r, c);
      const bool whole = head && c + 1 < cols;
      if (cell.ch == CELL_WIDE_TAIL && c > 0 && wide_at(r, c - 1)) continue;  // drawn with its first half
      const bool changed = !shown || shown->cells[r * next.cols + c] != cell ||
                           (whole && shown->cells[r * next.cols + c + 1] != next.cells[r * next.cols + c + 1]);
      if (!changed) continue;
      // Neighbouring changed cells need no move, as the last glyph left the cursor there.
      if (at_row != r || at_col != c) move_to(body, c, r);
      if (attr != cell.attr) body += sgr_for_attr(cell.attr);
      attr = cell.attr;
      const uint32_t ch = cell.ch == CELL_WIDE_TAIL || (head && !whole) ? ' ' : cell.ch;
      if (whole) {
        if (utf8) append_cell_glyph(body, ch);
        else body += "??";
        at_col = c + 2;
      } else {
        if (!utf8) body += (ch >= 32 && ch < 127) ? static_cast<char>(ch) : '?';
        else append_cell_glyph(body, ch);
        at_col = c + 1;
      }
      at_row = r;
    }
  }
  const bool visible = next.cursor_visible && next.cursor_col < term_cols && next.cursor_row < term_rows;
  const bool cursor_same = shown && shown->cursor_visible == next.cursor_visible &&
                           (!visible || (shown->cursor_col == next.cursor_col && shown->cursor_row == next.cursor_row));
  if (body.empty() && cursor_same) return;
  // Wrapping is off while drawing, so a glyph in the bottom right corner cannot scroll the
  // terminal.
  out += "\x1b[?25l\x1b[?7l";
  // Colours are reset before the clear, which may otherwise fill with the current background.
  if (!shown) out += "\x1b[0m\x1b[2J";
  out += body;
  out += "\x1b[?7h";
  if (visible) {
    move_to(out, next.cursor_col, next.cursor_row);
    out += "\x1b[?25h";
  }
}

void TerminalView::draw(const Frame& frame, int term_cols, int term_rows, bool utf8, bool bell, std::string& out) {
  Frame next = fit_to_rows(frame, term_rows);
  if (bell) out += '\a';
  render_frame(shown(), next, term_cols, term_rows, utf8, out);
  // Replaced only after rendering, which still reads the previous frame. The fitted frame is kept,
  // so the next comparison uses terminal rows.
  shown_ = std::move(next);
  valid_ = true;
}
