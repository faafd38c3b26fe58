// The video primitives over the grid, in both video methods, and the terminal drawing of it.
#include "support/test_text.h"

#include "console/render.h"
#include "console/screen.h"
#include "platform/console_device.h"
#include "shell/settings.h"
#include "support/session.h"

namespace {

// A console of a given size, so that video_init has something to measure.
class SizedConsole final : public ConsoleDevice {
 public:
  SizedConsole(int cols, int rows) : cols_(cols), rows_(rows) {}
  ConsoleKind kind() const override { return ConsoleKind::TERMINAL; }
  bool measure(int& cols, int& rows) override {
    cols = cols_, rows = rows_;
    return true;
  }

 private:
  int cols_, rows_;
};

struct InitCase {
  const char* name;
  int cols, rows;  // the terminal; 0: no terminal
  int screen_cols, screen_rows, window_height;
};

class VideoInit : public testing::TestWithParam<InitCase> {};

// window_height is one less than screen_rows in each case, while window_width is the full width.
TEST_P(VideoInit, MeasuresTheConsole) {
  const InitCase& c = GetParam();
  if (c.cols)
    set_console_device(std::make_unique<SizedConsole>(c.cols, c.rows));
  else
    set_console_device(make_null_console());
  // The console is installed before this point because video_init measures whichever device is
  // current.
  reset_screen();
  video_init(1, 0);
  EXPECT_EQ(screen.screen_cols, c.screen_cols);
  EXPECT_EQ(screen.screen_rows, c.screen_rows);
  EXPECT_EQ(screen.window_height, c.window_height);
  EXPECT_EQ(screen.window_width, c.screen_cols);
  EXPECT_EQ(screen.window_top, 0);
  // The planes hold one entry per cell, so an 80 by 25 screen has 2000.
  EXPECT_EQ(screen.narrow.size(), static_cast<std::size_t>(c.screen_cols * c.screen_rows));
  EXPECT_EQ(screen.attrs.size(), screen.narrow.size());
  EXPECT_TRUE(screen.wide.empty());  // until a character beyond the narrow plane is written
  // 0x263A does not fit in one byte, so this write brings the wide plane into being, at full grid
  // size and not just for the one cell.
  put_cell(0x263A, 0x07, 1, 0);
  EXPECT_EQ(screen.wide.size(), screen.narrow.size());
  EXPECT_EQ(cell_at(1, 0).ch, 0x263Au);
  // The device is global, so the sized console is taken out again before another test can measure
  // it.
  set_console_device(make_null_console());
}

// The sizes are held to limits: 40 columns become 80, one row becomes 2 so that the window still
// has a row, and 400 by 300 becomes 255 by 255. With no terminal the grid is 80 by 25.
const InitCase INIT_CASES[] = {
    {"NoTerminal", 0, 0, 80, 25, 24},   {"Vga50", 80, 50, 80, 50, 49},     {"Narrow40", 40, 25, 80, 25, 24},
    {"Wide132x43", 132, 43, 132, 43, 42}, {"OneRow", 80, 1, 80, 2, 1},     {"Huge", 400, 300, 255, 255, 254},
};
INSTANTIATE_TEST_SUITE_P(Table, VideoInit, testing::ValuesIn(INIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Each test starts on the 80 by 25 grid that the null console gives, with the settings at their
// defaults and so video method 0.
class Video : public testing::Test {
 protected:
  void SetUp() override {
    set_console_device(make_null_console());
    reset_settings();
    reset_screen();
    video_init(1, 0);
  }
};

TEST_F(Video, HideCursorParksBelowTheLastRow) {
  hide_cursor();
  int16_t col, row;
  get_cursor(col, row);
  EXPECT_EQ(col, 0);
  // Rows count from 0, so 25 is one past the last row of this grid.
  EXPECT_EQ(row, 25);
}

TEST_F(Video, PutCellMovesTheCursorOnlyInTheBiosMethod) {
  set_cursor(3, 4);
  put_cell('a', 0x1E, 10, 5);
  EXPECT_EQ(screen.cursor_col, 3);
  call.settings.video_method = 1;
  put_cell('b', 0x1E, 11, 5);
  EXPECT_EQ(screen.cursor_col, 11);
  EXPECT_EQ(screen.cursor_row, 5);
  // Columns 0 to 9 are blank and the two letters stand at 10 and 11; the expected text shows that
  // screen_row drops trailing blanks.
  EXPECT_EQ(screen_row(5), "          ab");
  EXPECT_EQ(cell_at(11, 5).attr, 0x1E);
}

TEST_F(Video, WriteAtRestoresTheCursorAndStopsAtTheLastColumn) {
  for (int method : {0, 1}) {
    call.settings.video_method = static_cast<uint8_t>(method);
    set_cursor(7, 8);
    // From column 75 only 80 - 75 = 5 cells are left, so 5 of the 11 characters are written and
    // counted, and nothing wraps.
    EXPECT_EQ(write_at(75, 24, 0x70, "status line"), 5) << method;
    EXPECT_EQ(screen.cursor_col, 7);
    EXPECT_EQ(screen.cursor_row, 8);
    EXPECT_EQ(screen_row(24).substr(75), "statu");
    EXPECT_EQ(write_at(0, 0, 0x07, nullptr), 0);
  }
}

TEST_F(Video, PrintAtFormatsIntoTheBuffer) {
  EXPECT_EQ(print_at(2, 3, 0x07, "%s %03u", "line", 7u), 8);
  EXPECT_EQ(screen_row(3), "  line 007");
  // More than the 318-byte buffer holds is cut, never overrun.
  EXPECT_EQ(print_at(0, 4, 0x07, "%s", std::string(400, 'y').c_str()), 80);
}

TEST_F(Video, ScrollAndClearRectangles) {
  write_at(0, 0, 0x07, "row0");
  write_at(0, 1, 0x07, "row1");
  write_at(0, 24, 0x07, "status");
  // The rectangle ends at row 23, so row 1 moves to row 0, row 23 is filled with attribute 0x17,
  // and the status text on row 24 stays put.
  scroll_up(0, 0, 79, 23, 0x17);
  EXPECT_EQ(screen_row(0), "row1");
  EXPECT_EQ(cell_at(0, 23).attr, 0x17);
  EXPECT_EQ(screen_row(24), "status");
  clear_area(2, 0, 79, 0, 0x40);
  EXPECT_EQ(screen_row(0), "ro");
  EXPECT_EQ(cell_at(2, 0).attr, 0x40);
  EXPECT_EQ(cell_at(1, 0).attr, 0x07);
}

TEST(Render, FullFrameThenOnlyTheChangedCells) {
  Frame a;
  a.cols = 4, a.rows = 2;
  a.cells.assign(8, Cell{});
  a.cells[0] = Cell{'A', 0x1E};
  a.cells[1] = Cell{0x2588, 0x1E};
  a.cursor_col = 2, a.cursor_row = 0, a.cursor_visible = true;
  std::string out;
  render_frame(nullptr, a, 80, 25, true, out);
  // Both 0x1E cells share one colour sequence; a new one comes only where the attribute changes.
  // Position 0 makes this a check of how the output starts.
  EXPECT_EQ(out.find("\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;93;44mA\xe2\x96\x88\x1b[0;37;40m  "), 0u);
  // Terminal positions count from 1, so column 2, row 0 becomes "1;3".
  EXPECT_THAT(out, testing::HasSubstr("\x1b[?7h\x1b[1;3H\x1b[?25h"));

  Frame b = a;
  // In a frame 4 wide, index 5 is row 1, column 1, which is sent as "2;2". Bit 7 of 0x87 gives the
  // blink code 5.
  b.cells[5] = Cell{'z', 0x87};
  out.clear();
  render_frame(&a, b, 80, 25, true, out);
  EXPECT_EQ(out, "\x1b[?25l\x1b[?7l\x1b[2;2H\x1b[0;37;40;5mz\x1b[?7h\x1b[1;3H\x1b[?25h");

  out.clear();
  render_frame(&b, b, 80, 25, true, out);
  // An unchanged frame sends nothing at all, not even the cursor sequences.
  EXPECT_EQ(out, "");
}

TEST(Render, ClippedToTheTerminalAndAsciiWithoutUtf8) {
  Frame a;
  a.cols = 80, a.rows = 25;
  a.cells.assign(80 * 25, Cell{'.', 0x07});
  a.cells[0] = Cell{0x01, 0x07};
  std::string out;
  render_frame(nullptr, a, 10, 2, false, out);
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("\x1b[3;")));  // nothing below the terminal's rows
  // Without UTF-8, 0x01 is drawn as "?", and nine dots fill the rest of the 10 columns.
  EXPECT_THAT(out, testing::HasSubstr("?........."));
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("...........")));  // nor right of its columns
}

// A resized console: the status row on the terminal's last row, the cursor's rows in view.
TEST(Render, FittedToAShrunkOrGrownTerminal) {
  Frame f;
  f.cols = 1, f.rows = 25;
  for (int r = 0; r < 25; ++r) f.cells.push_back(Cell{static_cast<uint8_t>('A' + r), 0x07});  // "Y": status
  f.cursor_row = 20, f.cursor_visible = true;
  const auto rows = [](const Frame& g) {
    std::string s;
    for (const Cell& c : g.cells) s += static_cast<char>(c.ch);
    return s;
  };
  // The status row takes one of the 10 rows and leaves nine. With the cursor on row 20 those are
  // 12 to 20, so the cursor lands on 20 - 12 = 8.
  const Frame shrunk = fit_to_rows(f, 10);
  EXPECT_EQ(rows(shrunk), "MNOPQRSTUY");  // window rows 12..20, the cursor's on the last of them
  EXPECT_EQ(shrunk.cursor_row, 8);
  f.cursor_row = 2;
  EXPECT_EQ(rows(fit_to_rows(f, 10)), "ABCDEFGHIY");
  EXPECT_EQ(fit_to_rows(f, 10).cursor_row, 2);
  // The 24 window rows stay at the top, five blank rows follow, and the status row goes to row 30.
  const Frame grown = fit_to_rows(f, 30);
  EXPECT_EQ(rows(grown), "ABCDEFGHIJKLMNOPQRSTUVWX     Y");
  EXPECT_EQ(grown.cursor_row, 2);
  EXPECT_EQ(rows(fit_to_rows(f, 25)), rows(f));
}

// The low four bits are the foreground, the next three the background, and bit 7 blinks. PC and
// ANSI colours number red and blue the other way round, so background 1 in 0x1E becomes 44, and
// foreground 4 in 0xC4 becomes 31.
TEST(Render, AttributesAsTerminalColours) {
  EXPECT_EQ(sgr_for_attr(0x07), "\x1b[0;37;40m");
  EXPECT_EQ(sgr_for_attr(0x1E), "\x1b[0;93;44m");
  EXPECT_EQ(sgr_for_attr(0xC4), "\x1b[0;31;41;5m");
}

}  // namespace
