// The ANSI interpreter over an 80x25 grid, fed in pieces: the cursor stays inside the
// window (or parked below the screen), the status row is never touched, the grid keeps its
// size. The same pieces are then written to a grid that is shown, with nobody watching it
// for some of them (a console socket whose spy comes and goes): once it is looked at, it
// holds exactly what the grid written with someone watching throughout holds. With no
// display at all, the cursor ends where it does on that grid.
#include <cstdint>
#include <string>
#include <vector>

#include "console/ansi.h"
#include "console/screen.h"
#include "fuzz_check.h"
#include "platform/console_device.h"
#include "shell/settings.h"

namespace {

struct Grid {
  std::vector<Cell> cells;
  int16_t col = 0, row = 0;
  ConsoleState state;
};

Grid grid_now() {
  ansi_catch_up();
  Grid g;
  for (int r = 0; r < screen.screen_rows; ++r)
    for (int c = 0; c < screen.screen_cols; ++c) g.cells.push_back(cell_at(c, r));
  get_cursor(g.col, g.row);
  g.state = console;
  return g;
}

// Every piece through a grid that is shown; watched(i) says whether someone watches it
// while piece i is written.
template <class Watched>
Grid written(const std::vector<std::string_view>& pieces, bool video_method, Watched watched) {
  reset_settings();
  reset_screen();
  reset_console_state();
  ScreenDisplay shown;
  shown.shown = true;
  set_screen_display(shown);
  video_init(1, 0);
  call.settings.video_method = video_method;
  for (int c = 0; c < 80; ++c) put_cell('S', 0x4F, c, 24);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    set_screen_watched(watched(i));
    ansi_write(pieces[i]);
    int16_t col, row;
    get_cursor(col, row);
    FUZZ_CHECK(col >= 0 && col < 80);
    FUZZ_CHECK(row >= 0 && row < 24);
  }
  FUZZ_CHECK(screen.narrow.size() == 80u * 25u && screen.attrs.size() == screen.narrow.size());
  Grid g = grid_now();
  for (int c = 0; c < 80; ++c) FUZZ_CHECK(cell_at(c, 24) == (Cell{'S', 0x4F}));
  return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_console_device(make_null_console());
  if (size < 2) return 0;
  const bool video_method = data[0] & 1;
  const uint8_t watching = data[1];  // bit i % 8: someone watches while piece i is written
  // Each piece ends at a 0xFE byte, so sequences are split across calls too.
  std::vector<std::string_view> pieces;
  for (std::size_t i = 2; i <= size;) {
    std::size_t end = i;
    while (end < size && data[end] != 0xFE) ++end;
    pieces.emplace_back(reinterpret_cast<const char*>(data + i), end - i);
    i = end + 1;
  }
  const Grid always = written(pieces, video_method, [](std::size_t) { return true; });
  const Grid sometimes = written(pieces, video_method, [&](std::size_t i) { return ((watching >> (i % 8)) & 1) != 0; });
  FUZZ_CHECK(always.cells == sometimes.cells);
  FUZZ_CHECK(always.col == sometimes.col && always.row == sometimes.row);
  FUZZ_CHECK(always.state.text_attr == sometimes.state.text_attr && always.state.cursor_saved == sometimes.state.cursor_saved);
  // With no display at all (text on the last row followed only when the cursor is asked
  // for), the cursor ends where it does on the grid that is shown; asked for after the
  // pieces that bit 1 of data[0] picks.
  reset_settings();
  reset_screen();
  reset_console_state();
  set_screen_display(ScreenDisplay{});
  video_init(1, 0);
  call.settings.video_method = video_method;
  for (int c = 0; c < 80; ++c) put_cell('S', 0x4F, c, 24);  // as written() begins (the BIOS method moves the cursor)
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    ansi_write(pieces[i]);
    int16_t col, row;
    if ((data[0] & 2) && (watching >> (i % 8)) & 1) get_cursor(col, row);
  }
  int16_t col, row;
  get_cursor(col, row);
  FUZZ_CHECK(col == always.col && row == always.row);
  set_screen_watched(true);
  set_console_device(make_null_console());
  return 0;
}
