// Video primitives over the cell grid, by the direct method or the BIOS method.
#include "console/screen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/call.h"
#include "base/call_scoped.h"
#include "base/utf8.h"
#include "text/columns.h"

ScreenState screen;

void reset_screen() {
  screen = ScreenState{};
  screen.cells.assign(static_cast<std::size_t>(screen.screen_cols) * screen.screen_rows, Cell{});
}

static const CallScoped screen_of_the_call{reset_screen};

void video_init(int reserved_rows, int top_row) {
  int cols = 80, rows = 25;
  if (!screen_display().measure || !screen_display().measure(cols, rows)) cols = 80, rows = 25;
  // A narrow screen is switched to 80 columns; the grid keeps the cursor in a byte.
  cols = std::clamp(cols, 80, 255);
  rows = std::clamp(rows, reserved_rows + top_row + 1, 255);
  screen.screen_cols = static_cast<uint16_t>(cols);
  screen.screen_rows = static_cast<uint16_t>(rows);
  screen.window_left = 0;
  screen.window_top = static_cast<int16_t>(top_row);
  screen.window_width = static_cast<int16_t>(cols);
  screen.window_height = static_cast<int16_t>(rows - reserved_rows - top_row);
  screen.cells.assign(static_cast<std::size_t>(cols) * rows, Cell{});
  ++screen.changes;
}

int video_mode() { return 3; }  // 80-column colour text

static bool on_screen(int col, int row) {
  return col >= 0 && row >= 0 && col < screen.screen_cols && row < screen.screen_rows;
}

// The half of a wide character left behind at col, when its other half was written over.
static void clear_broken_half(int col, int row) {
  if (col < 0 || col >= screen.screen_cols) return;
  Cell& c = screen.cells[row * screen.screen_cols + col];
  const bool tail = c.ch == CELL_WIDE_TAIL;
  const bool head = !tail && col + 1 < screen.screen_cols && screen.cells[row * screen.screen_cols + col + 1].ch == CELL_WIDE_TAIL;
  if (tail || head) c.ch = ' ';
}

void put_cell(uint32_t ch, uint8_t attr, int col, int row) {
  if (call.settings.video_method != 0) set_cursor(col, row);  // the BIOS writes at the cursor
  if (!on_screen(col, row)) return;
  const bool wide = ch >= 0x1100 && char_columns(ch) == 2;
  Cell& here = screen.cells[row * screen.screen_cols + col];
  if (here.ch == CELL_WIDE_TAIL) clear_broken_half(col - 1, row);
  const int last = wide && col + 1 < screen.screen_cols ? col + 1 : col;
  if (last + 1 < screen.screen_cols && screen.cells[row * screen.screen_cols + last + 1].ch == CELL_WIDE_TAIL)
    screen.cells[row * screen.screen_cols + last + 1].ch = ' ';
  if (wide && last == col) ch = ' ';  // no room for its second half
  here = Cell{ch, attr};
  if (last != col) screen.cells[row * screen.screen_cols + last] = Cell{CELL_WIDE_TAIL, attr};
  ++screen.changes;
}

void set_cursor(int col, int row) {
  screen.cursor_col = static_cast<uint8_t>(col);
  screen.cursor_row = static_cast<uint8_t>(row);
  ++screen.changes;
}

void get_cursor(int16_t& col, int16_t& row) {
  col = screen.cursor_col;
  row = screen.cursor_row;
}

void hide_cursor() { set_cursor(0, screen.screen_rows); }

// Clips a rectangle to the screen as the BIOS does; false when nothing is left.
static bool clip(int& left, int& top, int& right, int& bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, screen.screen_cols - 1);
  bottom = std::min(bottom, screen.screen_rows - 1);
  return left <= right && top <= bottom;
}

void scroll_up(int left, int top, int right, int bottom, uint8_t attr) {
  if (!clip(left, top, right, bottom)) return;
  const int cols = screen.screen_cols;
  for (int row = top; row < bottom; ++row)
    std::copy_n(&screen.cells[(row + 1) * cols + left], right - left + 1, &screen.cells[row * cols + left]);
  std::fill_n(&screen.cells[bottom * cols + left], right - left + 1, Cell{' ', attr});
  ++screen.changes;
}

void clear_area(int left, int top, int right, int bottom, uint8_t attr) {
  if (!clip(left, top, right, bottom)) return;
  for (int row = top; row <= bottom; ++row) {
    // A wide character across the area's edges loses its other half too.
    if (screen.cells[row * screen.screen_cols + left].ch == CELL_WIDE_TAIL) clear_broken_half(left - 1, row);
    if (right + 1 < screen.screen_cols && screen.cells[row * screen.screen_cols + right + 1].ch == CELL_WIDE_TAIL)
      screen.cells[row * screen.screen_cols + right + 1].ch = ' ';
    std::fill_n(&screen.cells[row * screen.screen_cols + left], right - left + 1, Cell{' ', attr});
  }
  ++screen.changes;
}

int write_at(int col, int row, uint8_t attr, const char* text) {
  if (!text) return 0;
  int16_t saved_col, saved_row;
  get_cursor(saved_col, saved_row);
  int written = 0;
  const std::string_view s(text);
  for (std::size_t i = 0; i < s.size() && col < screen.screen_cols;) {
    uint32_t cp = '?';
    if (!next_utf8_char(s, i, cp)) cp = '?';
    const int w = char_columns(cp);
    if (w == 0) continue;  // a mark has no cell of its own
    put_cell(cp, attr, col, row);
    col += w;
    written += w;
  }
  set_cursor(saved_col, saved_row);
  return written;
}

int print_at(int col, int row, uint8_t attr, const char* format, ...) {
  char text[318];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return write_at(col, row, attr, text);
}

namespace {
ScreenDisplay display;
}

void set_screen_display(const ScreenDisplay& d) { display = d; }
const ScreenDisplay& screen_display() { return display; }
