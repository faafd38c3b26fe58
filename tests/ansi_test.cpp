// The local screen's ANSI interpreter over an 80 by 25 grid (window rows 0..23, status row
// 24): each case pushes one or more strings, each its own ansi_write call, and then states
// what the rows, the cursor and the attribute must be.
#include "support/test_text.h"

#include <string>
#include <vector>

#include "console/ansi.h"
#include "console/screen.h"
#include "platform/console_device.h"
#include "shell/settings.h"
#include "support/session.h"

namespace {

struct AnsiCase {
  const char* name;
  std::vector<std::string> pushes;
  int col, row;                           // cursor afterwards
  std::vector<std::pair<int, std::string>> rows;  // row number, its text
  int attr = -1;                          // text_attr afterwards, -1: not checked
  int start_col = 0, start_row = 0;       // the hardware cursor before the first push
  int video_method = 0;
};

class Ansi : public testing::TestWithParam<AnsiCase> {
 protected:
  // A console that shows the screen (a capture one): with none, nothing is drawn.
  void SetUp() override {
    set_console_device(make_capture_console(&shown));
    reset_settings();
    reset_screen();
    reset_console_state();
    video_init(1, 0);
  }
  void TearDown() override { set_console_device(make_null_console()); }
  std::string shown;
};

TEST_P(Ansi, Script) {
  const AnsiCase& c = GetParam();
  call.settings.video_method = static_cast<uint8_t>(c.video_method);
  put_cell('S', 0x1F, 0, 24);  // something on the status row that must survive
  set_cursor(c.start_col, c.start_row);
  for (const std::string& s : c.pushes) ansi_write(s);
  int16_t col, row;
  get_cursor(col, row);
  EXPECT_EQ(col, c.col);
  EXPECT_EQ(row, c.row);
  for (auto& [r, text] : c.rows) EXPECT_EQ(screen_row(r), text) << "row " << r;
  if (c.attr >= 0) {
    EXPECT_EQ(console.text_attr, c.attr);
  }
  EXPECT_EQ(cell_at(0, 24).ch, 'S');
  EXPECT_EQ(cell_at(0, 24).attr, 0x1F);
}

const std::string E = "\x1b";
const std::string LINE80 = std::string(80, 'x');

const AnsiCase ANSI_CASES[] = {
    {"CrAndLfEachStartARow", {"A\r\nB"}, 1, 2, {{0, "A"}, {1, ""}, {2, "B"}}},
    {"LastColumnWrapsAtOnce", {LINE80}, 0, 1, {{0, LINE80}}},
    {"EightyCharactersThenLfLeaveAnEmptyRow", {LINE80 + "\nz"}, 1, 2, {{1, ""}, {2, "z"}}},
    {"LfOnBottomRowScrollsAndSparesStatus", {"top", E + "[24;1Hbottom\n"}, 0, 23, {{0, ""}, {22, "bottom"}, {23, ""}}},
    {"CupWithoutColumnStays", {"ab", E + "[5H"}, 2, 0, {}},
    {"CupEmptyHomes", {"\n\nab", E + "[H"}, 0, 0, {}},
    {"CupZeroStays", {"ab" + E + "[0;0H"}, 2, 0, {}},
    {"CupEmptyColumnStays", {"ab" + E + "[3;H"}, 2, 0, {}},
    {"CupClipsToEdge", {E + "[30;200H"}, 79, 23, {}},
    {"CupFullForm", {E + "[3;5Hq"}, 5, 2, {{2, "    q"}}},
    {"CupF", {E + "[2;2F"}, 1, 1, {}},
    {"CupExtraParametersIgnored", {E + "[2;3;9H"}, 2, 1, {}},
    // Insert-line and delete-line move the window's rows from the cursor's down, never the
    // status row; a count past the window is the window.
    {"InsertLineOpensRows", {"a\nb\nc", E + "[2;3H" + E + "[2L"}, 0, 1, {{0, "a"}, {1, ""}, {2, ""}, {3, "b"}, {4, "c"}}},
    {"InsertLinePushesTheLastRowOff", {E + "[24;1Hlast", E + "[23;1H" + E + "[L"}, 0, 22, {{22, ""}, {23, ""}}},
    {"DeleteLineClosesRows", {"a\nb\nc\nd", E + "[2;1H" + E + "[2M"}, 0, 1, {{0, "a"}, {1, "d"}, {2, ""}, {3, ""}}},
    {"LinesMoveWithinTheRegion", {"a\nb\nc\nd", E + "[2;3r" + E + "[2;1H" + E + "[L" + E + "[r"}, 0, 0,
     {{0, "a"}, {1, ""}, {2, "b"}, {3, "d"}}},
    {"DeleteLineCountCapped", {"a\nb", E + "[1;1H" + E + "[99999M"}, 0, 0, {{0, ""}, {1, ""}}},
    {"SgrEmptyKeeps", {E + "[1;33m" + E + "[m"}, 0, 0, {}, 0x0E},
    {"SgrZero", {E + "[1;33m" + E + "[0m"}, 0, 0, {}, 0x07},
    {"SgrEmptySecondFieldResets", {E + "[1;m"}, 0, 0, {}, 0x07},
    {"SgrBrightYellowOnBlue", {E + "[1;33;44m"}, 0, 0, {}, 0x1E},
    {"SgrReverse", {E + "[1;5;31m" + E + "[7m"}, 0, 0, {}, 0x70},
    {"SgrConcealed", {E + "[8m"}, 0, 0, {}, 0x00},
    {"SgrDimKeepsColour", {E + "[0;1;32m" + E + "[2m"}, 0, 0, {}, 0x02},
    {"SgrBlinkKeptByColours", {E + "[5;36;41m"}, 0, 0, {}, 0xC3},
    {"SgrIgnoredFields", {E + "[4;38;39;48;-1;99m"}, 0, 0, {}, 0x07},
    {"Clear2J", {"abc\r\ndef", E + "[2J"}, 0, 0, {{0, ""}, {1, ""}}},
    {"ClearJ", {"abc" + E + "[J"}, 0, 0, {{0, ""}}},
    {"ClearToEndOfLine", {"abcdef" + E + "[3D" + E + "[K"}, 3, 0, {{0, "abc"}}},
    {"UnsupportedSequenceEndsAtH", {E + "[?25lHello"}, 4, 0, {{0, "ello"}}},
    {"SplitSequenceIsDropped", {"x" + E + "[1", "m"}, 2, 0, {{0, "xm"}}, 0x07},
    {"EscNotBracketDropsTheNextByte", {E + "(B"}, 1, 0, {{0, "B"}}},
    {"CursorLeftStopsAtEdge", {"a" + E + "[3D"}, 0, 0, {}},
    {"CursorUpDownRightClipped", {E + "[5B" + E + "[2A" + E + "[200C"}, 79, 3, {}},
    {"NegativeCountRunsToEdge", {E + "[10;10H" + E + "[-1A"}, 9, 0, {}},
    {"ZeroCountMovesOne", {E + "[0C"}, 1, 0, {}},
    {"BackspaceAtLeftEdge", {"\b"}, 0, 0, {}},
    {"BackspaceErasesNothing", {"ab\b"}, 1, 0, {{0, "ab"}}},
    {"RestoreWithoutSaveDoesNothing", {"ab" + E + "[u"}, 2, 0, {}},
    {"SaveRestoreOnce", {"ab" + E + "[scd" + E + "[u" + "\r\n" + E + "[u"}, 0, 2, {{0, "abcd"}}},
    {"SaveSurvivesCalls", {"ab" + E + "[s", "\r\n\r\n", E + "[u"}, 2, 0, {}},
    {"TabAcrossTheEdge", {E + "[1;76Hx\t"}, 4, 1, {{0, std::string(75, ' ') + "x"}, {1, ""}}},
    {"TabWritesEightSpaces", {"\tx"}, 9, 0, {{0, "        x"}}},
    {"ControlBytesArePrintable", {"\x0c\x01\xe2\x96\x88"}, 3, 0, {{0, "\x0c\x01\xdb"}}},
    {"StatusReportIgnored", {E + "[6nok"}, 2, 0, {{0, "ok"}}},
    // The ";" falls beyond the 127 bytes kept, so the position has no column and does nothing.
    {"ParametersBeyond127Dropped", {E + "[" + std::string(300, '1') + ";2Hz"}, 1, 0, {{0, "z"}}},
    // Found by fuzzing: parameters at the edge of the 32-bit range must not overflow.
    {"CupMinimumParameterStays", {"ab" + E + "[-2147483648;5H" + E + "[2;-2147483648H"}, 2, 0, {}},
    {"CountAtTheMinimumRunsToTheEdge", {E + "[5;5H" + E + "[-2147483648D" + E + "[-2147483648A"}, 0, 0, {}},
    {"CursorOnStatusRowStartsOnBottomRow", {"z"}, 1, 23, {{23, "z"}}, -1, 0, 24},
    {"CursorRightOfEdgeIsClipped", {"z"}, 0, 23, {{22, std::string(79, ' ') + "z"}}, -1, 200, 22},
    {"BiosMethodDrawsTheSame", {"A\r\nB"}, 1, 2, {{0, "A"}, {2, "B"}}, -1, 0, 0, 1},
};
INSTANTIATE_TEST_SUITE_P(Table, Ansi, testing::ValuesIn(ANSI_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ansi, ClearAndScrollUseTheTextAttribute) {
  ansi_write(E + "[44m" + E + "[2J");
  EXPECT_EQ(cell_at(5, 5).attr, 0x17);
  EXPECT_EQ(cell_at(5, 24).attr, 0x07);
  ansi_write(E + "[24;1H" + E + "[41m\n");
  EXPECT_EQ(cell_at(0, 23).attr, 0x47);
  EXPECT_EQ(cell_at(0, 22).attr, 0x17);
}

TEST_F(Ansi, TextStopsAtNulAndReturnsTheLength) {
  EXPECT_EQ(ansi_write(std::string("ab\0cd", 5)), 2);
  EXPECT_EQ(screen_row(0), "ab");
}

TEST_F(Ansi, TheCursorIsHiddenWhileDrawing) {
  // write_at elsewhere between calls must not be disturbed: each call re-reads the cursor.
  ansi_write("abc");
  write_at(70, 24, 0x70, "status");
  ansi_write("d");
  EXPECT_EQ(screen_row(0), "abcd");
  EXPECT_EQ(screen_row(24).substr(70), "status");
}

}  // namespace

namespace {

// With no console nothing is drawn, but the cursor is followed (the time warning's column).
TEST(AnsiWithoutAConsole, FollowsTheCursorAndDrawsNothing) {
  set_console_device(make_null_console());
  reset_settings();
  reset_screen();
  reset_console_state();
  video_init(1, 0);
  ansi_write("abc\r\nde\bf");
  int16_t col = 0, row = 0;
  get_cursor(col, row);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 2);  // CR and LF each start a row
  EXPECT_EQ(screen_row(0), "");
}

}  // namespace

namespace {

// A grid that is shown but that nobody watches (a console socket with no spy) is drawn when
// someone looks, and then holds what it would have held had someone watched throughout.
struct Unwatched {
  const char* name;
  std::vector<std::string> writes;
};

std::vector<std::string> numbered_lines(int n, const char* colour, const char* tail) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(std::string(colour) + "line " + std::to_string(i) + tail + "\r\n");
  return out;
}

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Unwatched UNWATCHED_CASES[] = {
    {"AFewLines", {"one\r\n", "\x1b[1;33mtwo", " and more\r\n", "three"}},
    {"ManyLinesScrolledOut", numbered_lines(300, "\x1b[0;32m", " caf\u00e9 \u65e5\u672c")},
    {"EachLineBeginsANewRow", [] {  // as text entry writes: the line end, the number, the text
       std::vector<std::string> out;
       for (int i = 1; i <= 100; ++i) out.insert(out.end(), {"\n" + std::to_string(i) + ": ", "typed text " + std::to_string(i)});
       return out;
     }()},
    {"PastTheBufferedLimit", numbered_lines(3000, "\x1b[0;1;36m", " - the quick brown fox jumps over the lazy dog")},
    {"ClearAndMovesInBetween",
     joined({numbered_lines(40, "", " before"), {"\x1b[2J", "\x1b[5;10Hhere", "\x1b[s", "\x1b[10;1H\x1b[K", "\x1b[u!"},
             numbered_lines(5, "\x1b[7m", " after")})},
    {"SequenceSplitAcrossWrites", joined({numbered_lines(30, "", ""), {"\x1b[", "1;31mred", "\x1b", "[2Kgone\r\n"}})},
    {"WideCharactersAtTheEdge", joined({{std::string(79, 'x') + "\u65e5end\r\n"}, numbered_lines(26, "", " \u65e5\u672c\u8a9e")})},
    // A row an insert-line pushes down as often as the window scrolls it up stays in sight
    // (found by fuzzing: a write before them was left out once a window's height had scrolled).
    // Text on the last row with no console is followed only when the cursor is asked for:
    // plain lines of every width, none of them ended, past what is kept, and a break at a
    // write's end.
    {"PlainLinesOnTheLastRow", [] {
       std::vector<std::string> out = numbered_lines(30, "", "");
       for (int i = 0; i < 40; ++i)
         out.push_back("\r\n" + std::to_string(i) + ": caf\u00e9 na\u00efve \u20ac12 \u65e5\u672c\u8a9e \u00fcber" +
                       std::string(static_cast<std::size_t>(i % 9) * 9, 'y'));
       out.push_back(std::string(79, 'x') + "\u65e5 wide at the edge");
       for (int i = 0; i < 3; ++i) out.push_back(std::string(3000, 'z'));  // no break, past the limit kept
       out.insert(out.end(), {"ends with a break\r\n", "\rcarriage return only", "\x01\x7f controls that print"});
       // A character split between writes is two malformed bytes, whenever it is followed
       // (found by fuzzing: joined, they were one).
       out.insert(out.end(), {"\nsplit \xe6", "\x97", "\xa5 and \xe6\x97", "\xa5"});
       return out;
     }()},
    {"KeptTextThenSequences", joined({numbered_lines(30, "", ""), {"abc\r\ndef", "\x1b[s", "gh\r\nij", "\x1b[u!", "k\tl", "m\bn"}})},
    {"InsertLinesUndoTheScrolls", [] {
       std::vector<std::string> writes{"kept"};
       for (int i = 0; i < 30; ++i) writes.push_back("\x1b[H\x1b[L\x1b[24;1H\n");
       return writes;
     }()},
};

// A grid that is shown, with nobody watching it or someone.
void shown_grid(bool watched) {
  reset_settings();
  reset_screen();
  reset_console_state();
  ScreenDisplay shown;
  shown.shown = true;
  set_screen_display(shown);
  video_init(1, 0);
  set_screen_watched(watched);
}

class AnsiUnwatched : public testing::TestWithParam<Unwatched> {
 protected:
  struct Seen {
    std::vector<Cell> cells;
    int16_t col = 0, row = 0;
    uint8_t attr = 0;
  };
  static Seen written(const std::vector<std::string>& writes, bool watched) {
    shown_grid(watched);
    for (const std::string& w : writes) ansi_write(w);
    set_screen_watched(true);
    ansi_catch_up();
    Seen s;
    for (int r = 0; r < screen.screen_rows; ++r)
      for (int c = 0; c < screen.screen_cols; ++c) s.cells.push_back(cell_at(c, r));
    get_cursor(s.col, s.row);
    s.attr = console.text_attr;
    return s;
  }
  void TearDown() override { set_console_device(make_null_console()); }
};

TEST_P(AnsiUnwatched, LooksAsIfWatchedOnceLookedAt) {
  const Seen always = written(GetParam().writes, true);
  const Seen later = written(GetParam().writes, false);
  EXPECT_TRUE(always.cells == later.cells);
  EXPECT_EQ(later.col, always.col);
  EXPECT_EQ(later.row, always.row);
  EXPECT_EQ(later.attr, always.attr);
}
INSTANTIATE_TEST_SUITE_P(Table, AnsiUnwatched, testing::ValuesIn(UNWATCHED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// With no console at all the cursor is where a grid that is shown has it, whether it is asked
// for after every write or only at the end.
TEST_P(AnsiUnwatched, WithoutAConsoleTheCursorIsWhereItWouldBe) {
  const std::vector<std::string>& writes = GetParam().writes;
  shown_grid(true);
  std::vector<std::pair<int16_t, int16_t>> shown;
  for (const std::string& w : writes) {
    ansi_write(w);
    int16_t col = 0, row = 0;
    get_cursor(col, row);
    shown.emplace_back(col, row);
  }
  for (const bool each : {false, true}) {
    reset_settings();
    reset_screen();
    reset_console_state();
    set_screen_display(ScreenDisplay{});
    video_init(1, 0);
    for (std::size_t i = 0; i < writes.size(); ++i) {
      ansi_write(writes[i]);
      if (!each && i + 1 < writes.size()) continue;
      int16_t col = 0, row = 0;
      get_cursor(col, row);
      EXPECT_EQ(col, shown[i].first) << "write " << i << (each ? ", asked each time" : "");
      EXPECT_EQ(row, shown[i].second) << "write " << i << (each ? ", asked each time" : "");
    }
  }
}

TEST_F(AnsiUnwatched, NothingIsDrawnUntilSomeoneLooks) {
  shown_grid(false);
  ansi_write("unseen");
  int16_t col = 0, row = 0;
  get_cursor(col, row);
  EXPECT_EQ(col, 6);  // the cursor is followed at once (the time warning's column)
  EXPECT_EQ(screen_row(0), "");
  ansi_catch_up();
  EXPECT_EQ(screen_row(0), "unseen");
}

}  // namespace
