// Video primitives over the cell grid, by the direct method or the BIOS method.
#include "console/screen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/call.h"
#include "base/call_scoped.h"
#include "base/utf8.h"
#include "text/columns.h"

// Keeps the screen as cells in memory and sends nothing to a terminal itself. Formatted text
// passes from print_at to write_at, which decodes UTF-8 and hands characters to put_cell, while
// put_ascii copies plain bytes straight into the planes. They all share `screen` and reach its
// cells through row_start, so reset_screen or video_init must have built a grid first. The display
// hooks are separate state, of which only measure is called here, by video_init.
ScreenState screen;

// A blank grid of the screen's size, its rows in order.
static void blank_grid() {
  static uint64_t grids = 0;
  screen.grid_number = ++grids;
  const std::size_t cols = screen.screen_cols, rows = screen.screen_rows;
  screen.narrow.assign(cols * rows, static_cast<uint8_t>(Cell{}.ch));
  screen.wide.clear();  // made when the first character beyond the narrow plane is written
  screen.attrs.assign(cols * rows, Cell{}.attr);
  screen.row_start.resize(rows);
  for (std::size_t r = 0; r < rows; ++r) screen.row_start[r] = static_cast<uint32_t>(r * cols);
}

namespace {
void (*catch_up_hook)() = nullptr;
// What was written and not yet followed is followed before the cursor or the window is
// asked for or changed (see set_screen_catch_up).
void catch_up() {
  if (catch_up_hook) catch_up_hook();
}
}  // namespace

void set_screen_catch_up(void (*follow)()) { catch_up_hook = follow; }

void reset_screen() {
  catch_up();
  screen = ScreenState{};
  blank_grid();
}

static const CallScoped screen_of_the_call{reset_screen};

void video_init(int reserved_rows, int top_row) {
  catch_up();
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
  blank_grid();
  ++screen.changes;
}

int video_mode() { return 3; }  // 80-column colour text

static bool on_screen(int col, int row) {
  return col >= 0 && row >= 0 && col < screen.screen_cols && row < screen.screen_rows;
}

static void set_char(std::size_t i, uint32_t ch) {
  if (ch < NARROW_ELSEWHERE) {
    screen.narrow[i] = static_cast<uint8_t>(ch);
  } else {
    screen.narrow[i] = NARROW_ELSEWHERE;
    if (screen.wide.empty()) screen.wide.assign(screen.narrow.size(), 0);
    screen.wide[i] = ch;
  }
}

static bool is_tail(int col, int row) { return char_at_index(cell_index(col, row)) == CELL_WIDE_TAIL; }

// The half of a wide character left behind at col, when its other half was written over.
static void clear_broken_half(int col, int row) {
  if (col < 0 || col >= screen.screen_cols) return;
  const bool tail = is_tail(col, row);
  const bool head = !tail && col + 1 < screen.screen_cols && is_tail(col + 1, row);
  if (tail || head) set_char(cell_index(col, row), ' ');
}

// The cells from col to last are written over: a wide character across either edge loses
// its other half.
static void break_wide_edges(int col, int last, int row) {
  // Must run before the new cells are stored, while the tails still show where the pairs are. With
  // a wide character in columns 10 and 11, a write at 11 blanks 10 and a write at 10 blanks 11.
  if (is_tail(col, row)) clear_broken_half(col - 1, row);
  if (last + 1 < screen.screen_cols && is_tail(last + 1, row)) set_char(cell_index(last + 1, row), ' ');
}

void put_cell(uint32_t ch, uint8_t attr, int col, int row) {
  if (call.settings.video_method != 0) set_cursor(col, row);  // the BIOS writes at the cursor
  if (!on_screen(col, row)) return;
  const bool wide = ch >= 0x1100 && char_columns(ch) == 2;
  const int last = wide && col + 1 < screen.screen_cols ? col + 1 : col;
  break_wide_edges(col, last, row);
  if (wide && last == col) ch = ' ';  // no room for its second half
  const std::size_t i = cell_index(col, row);
  set_char(i, ch);
  screen.attrs[i] = attr;
  if (last != col) set_char(i + 1, CELL_WIDE_TAIL), screen.attrs[i + 1] = attr;
  ++screen.changes;
}

void put_ascii(std::string_view text, uint8_t attr, int col, int row) {
  if (!on_screen(col, row) || text.empty()) return;
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(screen.screen_cols - col));
  const int last = col + static_cast<int>(n) - 1;
  if (call.settings.video_method != 0) set_cursor(last, row);
  break_wide_edges(col, last, row);
  const std::size_t at = cell_index(col, row);
  // The bytes go in unchecked, so FFh must not be among them: it would send char_at_index to
  // `wide`.
  std::memcpy(&screen.narrow[at], text.data(), n);
  std::memset(&screen.attrs[at], attr, n);
  ++screen.changes;
}

void set_cursor(int col, int row) {
  catch_up();
  screen.cursor_col = static_cast<uint8_t>(col);
  screen.cursor_row = static_cast<uint8_t>(row);
  ++screen.changes;
}

void get_cursor(int16_t& col, int16_t& row) {
  catch_up();
  col = screen.cursor_col;
  row = screen.cursor_row;
}

// The row just below the grid; video_init allows at most 255 rows, so it still fits the cursor's
// byte.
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
  catch_up();
  if (!clip(left, top, right, bottom)) return;
  const auto width = static_cast<std::size_t>(right - left + 1);
  if (width == screen.screen_cols) {  // whole rows: the top one becomes the blank bottom one
    std::rotate(screen.row_start.begin() + top, screen.row_start.begin() + top + 1, screen.row_start.begin() + bottom + 1);
  } else {
    for (int row = top; row < bottom; ++row) {
      std::copy_n(&screen.narrow[cell_index(left, row + 1)], width, &screen.narrow[cell_index(left, row)]);
      if (!screen.wide.empty()) std::copy_n(&screen.wide[cell_index(left, row + 1)], width, &screen.wide[cell_index(left, row)]);
      std::copy_n(&screen.attrs[cell_index(left, row + 1)], width, &screen.attrs[cell_index(left, row)]);
    }
  }
  std::memset(&screen.narrow[cell_index(left, bottom)], ' ', width);
  std::memset(&screen.attrs[cell_index(left, bottom)], attr, width);
  ++screen.changes;
}

void scroll_down(int left, int top, int right, int bottom, uint8_t attr) {
  catch_up();
  if (!clip(left, top, right, bottom)) return;
  const auto width = static_cast<std::size_t>(right - left + 1);
  if (width == screen.screen_cols) {  // whole rows: the bottom one becomes the blank top one
    std::rotate(screen.row_start.begin() + top, screen.row_start.begin() + bottom, screen.row_start.begin() + bottom + 1);
  } else {
    for (int row = bottom; row > top; --row) {
      std::copy_n(&screen.narrow[cell_index(left, row - 1)], width, &screen.narrow[cell_index(left, row)]);
      if (!screen.wide.empty()) std::copy_n(&screen.wide[cell_index(left, row - 1)], width, &screen.wide[cell_index(left, row)]);
      std::copy_n(&screen.attrs[cell_index(left, row - 1)], width, &screen.attrs[cell_index(left, row)]);
    }
  }
  std::memset(&screen.narrow[cell_index(left, top)], ' ', width);
  std::memset(&screen.attrs[cell_index(left, top)], attr, width);
  ++screen.changes;
}

void clear_area(int left, int top, int right, int bottom, uint8_t attr) {
  catch_up();
  if (!clip(left, top, right, bottom)) return;
  const auto width = static_cast<std::size_t>(right - left + 1);
  for (int row = top; row <= bottom; ++row) {
    break_wide_edges(left, right, row);
    std::memset(&screen.narrow[cell_index(left, row)], ' ', width);
    std::memset(&screen.attrs[cell_index(left, row)], attr, width);
  }
  ++screen.changes;
}

int write_at(int col, int row, uint8_t attr, const char* text) {
  catch_up();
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
  // Text past 317 bytes is cut, the last byte being the terminator.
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

void set_screen_display(const ScreenDisplay& d) {
  catch_up();
  display = d;
}
void set_screen_watched(bool watched) { display.watched = watched; }
const ScreenDisplay& screen_display() { return display; }
