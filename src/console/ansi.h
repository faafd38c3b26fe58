// The local screen's ANSI interpreter: everything the caller is sent is drawn here into the
// text window, with colours, cursor moves, clearing and scrolling that spare the status row.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int ANSI_PARAM_MAX = 127;
constexpr const char* ANSI_FINALS = "HFABCDnsuJKLMmpr";  // L, M: insert and delete lines; r: their region
constexpr int TAB_WIDTH = 8;

// State that lives for the whole run (the parse state lives for one call only).
struct ConsoleState {
  uint8_t text_attr = 0x07;
  int16_t cursor_col = 0, cursor_row = 0;
  int16_t saved_col = 0, saved_row = 0;
  bool cursor_saved = false;
  // The scrolling region's last row (DECSTBM) that inserted and deleted lines stop at; -1: the
  // window's.
  int16_t region_top = -1, region_bottom = -1;
  // False while the console shows nothing (none): the cursor is still followed, for the time
  // warning's column, but no cell is drawn and nothing scrolls.
  bool drawing = true;
  bool replaying = false;  // drawing what was written while nobody watched: no bells again
};

extern ConsoleState console;

void reset_console_state();

// Interprets text (up to its first NUL) onto the local screen; returns the bytes processed.
int ansi_write(const char* text);
int ansi_write(std::string_view text);
// Draws what was written while the grid was shown but nobody watched it (see ScreenDisplay's
// watched): before the grid is looked at by anyone else than the interpreter.
void ansi_catch_up();
