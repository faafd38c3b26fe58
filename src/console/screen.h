// The local screen: a grid of cells (a character and a PC text attribute) with a hardware
// cursor, divided into the text window and the status row below it. A wide character fills
// two cells, the second holding CELL_WIDE_TAIL. These video primitives are the only code
// that changes the grid; the console device draws it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// A cell's character is its code point; a control character (below 20h) stands for the
// code page 437 glyph the PC showed for that byte.
constexpr uint32_t CELL_WIDE_TAIL = 0x1FFFFF;  // the right half of the wide character before it

struct Cell {
  uint32_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct ScreenState {
  uint16_t screen_cols = 80;
  uint16_t screen_rows = 25;  // the status row included
  int16_t window_left = 0;
  int16_t window_top = 0;
  int16_t window_width = 80;
  int16_t window_height = 25;
  uint8_t cursor_col = 0;  // the hardware cursor, as the video BIOS holds it (DL, DH)
  uint8_t cursor_row = 0;
  // screen_rows rows of screen_cols cells in planes: a character below FFh in a byte of
  // `narrow` (a run of text is a copy of its bytes), any other as FFh there and its code point
  // in `wide`; the attributes in `attrs`. row_start is where each row of the screen begins in
  // them, so that a scroll moves rows, not their cells.
  std::vector<uint8_t> narrow;
  std::vector<uint32_t> wide;  // empty until a cell needs it
  std::vector<uint8_t> attrs;
  std::vector<uint32_t> row_start;
  uint64_t changes = 0;  // counts every change to cells or cursor, for the drawing
  uint64_t grid_number = 0;  // a new one for each new grid, in any call: what was drawn on the old one is gone
};

extern ScreenState screen;

// Back to the state before video_init: an 80 by 25 blank grid.
void reset_screen();

// Measures the console and sets the screen state: the window covers every row but the
// reserved ones below it, from top_row down.
void video_init(int reserved_rows, int top_row);
int video_mode();

// One cell; a character that fills two (a wide one) takes col + 1 as well. A wide character
// cut in half by a write loses its other half.
void put_cell(uint32_t ch, uint8_t attr, int col, int row);
// Printable ASCII from col on, as put_cell would write it a byte at a time (cut at the
// screen's edge).
void put_ascii(std::string_view text, uint8_t attr, int col, int row);
void set_cursor(int col, int row);
void get_cursor(int16_t& col, int16_t& row);
void hide_cursor();
void scroll_up(int left, int top, int right, int bottom, uint8_t attr);
// The area's rows moved down one, its top row blank (an inserted line).
void scroll_down(int left, int top, int right, int bottom, uint8_t attr);
void clear_area(int left, int top, int right, int bottom, uint8_t attr);
// UTF-8 text from col on (cut at the screen's edge); the columns it filled.
int write_at(int col, int row, uint8_t attr, const char* text);
int print_at(int col, int row, uint8_t attr, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

inline std::size_t cell_index(int col, int row) { return screen.row_start[static_cast<std::size_t>(row)] + static_cast<std::size_t>(col); }
constexpr uint8_t NARROW_ELSEWHERE = 0xFF;  // the character is in `wide`
inline uint32_t char_at_index(std::size_t i) {
  const uint8_t n = screen.narrow[i];
  return n != NARROW_ELSEWHERE ? n : screen.wide[i];
}
inline Cell cell_at(int col, int row) {
  const std::size_t i = cell_index(col, row);
  return Cell{char_at_index(i), screen.attrs[i]};
}

// Whatever shows the screen, as the console layer sees it: calls, not a device. The console
// device installs them; until then nothing shows the grid, so nothing is drawn on it.
struct ScreenDisplay {
  void (*tap)(std::string_view bytes) = nullptr;  // every byte given to the interpreter
  void (*bell)() = nullptr;
  void (*present)(bool force) = nullptr;          // the grid may be shown now
  bool (*measure)(int& cols, int& rows) = nullptr;
  bool shown = false;  // false: nobody sees the grid (the cursor is still followed)
  // Whether anyone watches the grid now (a console socket's spy comes and goes: see
  // set_screen_watched). While nobody does, the interpreter follows the cursor and draws
  // later (ansi_catch_up).
  bool watched = true;
};
void set_screen_display(const ScreenDisplay& display);
// Given by the interpreter: follows what it was given and has not followed yet. Called before
// the cursor is read or moved and before the window or the display changes.
void set_screen_catch_up(void (*follow)());
void set_screen_watched(bool watched);
const ScreenDisplay& screen_display();
