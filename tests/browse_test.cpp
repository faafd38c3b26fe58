// The file viewer, help and view, and the directory listing, called directly.
#include "support/test_text.h"

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "base/exit.h"
#include "browse/directory.h"
#include "browse/help_view.h"
#include "browse/viewer.h"
#include "comm/output.h"
#include "edit/input_line.h"
#include "platform/wait.h"
#include "shell/settings.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

// Builds numbered lines ended by CR LF, so a test can tell from a line's number where a page
// began. Without last_line_end the final line runs straight into the end of the file, which the
// viewer treats differently when that line fills a page.
std::string file_of(int lines, bool last_line_end = true) {
  std::string s;
  for (int i = 1; i <= lines; ++i) s += "line " + std::to_string(i) + (i < lines || last_line_end ? "\r\n" : "");
  return s;
}

// Answers at each wait, one after another (prompts purge what was typed ahead).
void answers(Rig& rig, std::vector<std::string> list) {
  // The hook outlives this call, so the queue is held by a shared pointer. The rig is held by
  // reference and must still exist whenever the hook runs.
  auto queue = std::make_shared<std::vector<std::string>>(std::move(list));
  set_wait_hook([&rig, queue](WaitFor, int max_ms) {
    if (rig.keys.empty() && !queue->empty()) {  // the next answer arrives at once
      rig.keys = queue->front();
      queue->erase(queue->begin());
      rig.clock.ms += 1;
      return;
    }
    // Once the answers have run out the clock still moves at least 1 ms at each wait, so a loop
    // waiting for a time limit gets there.
    if (rig.keys.empty()) rig.keys_ended = true;
    rig.clock.ms += std::max(max_ms, 1);
  });
}

const char* PROMPT = " [N]ext Page [P]revious Page [O]ver [M]ore [S]top: [N] ";

TEST(Viewer, PagesOf21LinesAndThePauseAfterTheLast) {
  ScratchDir dir;
  Rig rig;
  dir.write("F.TXT", file_of(30));
  answers(rig, {"\r", "\r"});
  view_file("F.TXT");
  EXPECT_THAT(rig.local, testing::HasSubstr(" -=-=Reading: F.TXT=-=-  Page #1\nline 1\n"));
  EXPECT_THAT(rig.local, testing::HasSubstr("line 21\n" + std::string(PROMPT)));
  EXPECT_THAT(rig.local, testing::HasSubstr("  -=-=Reading: F.TXT=-=-  Page #2\nline 22\n"));
  EXPECT_THAT(rig.local, testing::HasSubstr("line 30\n\n[Enter] to continue..."));
  EXPECT_EQ(occurrences(rig.local, PROMPT), 1);
}

TEST(Viewer, ExactlyFullLastPageStillPromptsWithoutALineEndItDoesNot) {
  {
    ScratchDir dir;
    Rig rig;
    dir.write("F.TXT", file_of(21));
    // The 21st line end fills the page before the end of the file is noticed, so N leads to a page
    // 2 with a heading and no lines.
    answers(rig, {"N", "\r"});
    view_file("F.TXT");
    EXPECT_EQ(occurrences(rig.local, PROMPT), 1);
    EXPECT_THAT(rig.local, testing::HasSubstr("Page #2\n\n[Enter] to continue..."));
  }
  ScratchDir dir;
  Rig rig;
  dir.write("F.TXT", file_of(21, false));
  answers(rig, {"\r"});
  view_file("F.TXT");
  EXPECT_EQ(occurrences(rig.local, PROMPT), 0);
}

TEST(Viewer, PreviousOverMoreAndStop) {
  ScratchDir dir;
  Rig rig;
  dir.write("F.TXT", file_of(60));
  // P on page 1 is refused; M shows one more line; O shows the page again from its start;
  // N goes on; P goes back; S stops without the pause.
  answers(rig, {"P", "M", "O", "N", "P", "S"});
  view_file("F.TXT");
  EXPECT_THAT(rig.local, testing::HasSubstr(std::string(PROMPT) + "P\b \b"));
  EXPECT_THAT(rig.local, testing::HasSubstr("line 22\n" + std::string(PROMPT)));  // after M
  EXPECT_EQ(occurrences(rig.local, "Page #1\nline 1\n"), 3);  // first, O, and back with P
  EXPECT_THAT(rig.local, testing::HasSubstr("Page #2\nline 22\n"));
  EXPECT_THAT(rig.local, testing::Not(testing::HasSubstr("[Enter] to continue")));
}

// A character broken off where its line or the file ends is shown as the "?" it is; the
// viewer once read such a line again and again.
TEST(Viewer, ACharacterBrokenOffAtALinesEndIsShownNotReadAgain) {
  for (const std::string& tail : {std::string("\xe2\x82\nafter\n"), std::string("\xe2\x82")}) {
    ScratchDir dir;
    Rig rig;
    dir.write("F.TXT", "caf\xc3\xa9\n" + tail);
    answers(rig, {"\r"});
    view_file("F.TXT");
    EXPECT_THAT(rig.local, testing::HasSubstr("[Enter] to continue..."));
    if (tail.size() > 2) {
      EXPECT_THAT(rig.local, testing::HasSubstr("after\n"));
    }
  }
}

TEST(Viewer, MissingEmptyOrDirectory) {
  ScratchDir dir;
  Rig rig;
  dir.write("EMPTY", "");
  mkdir("DIR", 0755);
  // An empty file counts as unreadable and is not shown as a page without lines. The name in the
  // message ties each match to its own call.
  for (const char* name : {"NONE", "EMPTY", "DIR"}) {
    view_file(name);
    EXPECT_THAT(rig.local, testing::HasSubstr(std::string("\nCan't read ") + name + "\n")) << name;
  }
}

TEST(WaitForEnter, OtherKeysIgnoredAndTheIdleLimit) {
  Rig rig;
  rig.keys = "xy\r";
  wait_for_enter();
  // The whole output is compared, so an echo of x or y would fail. The prompt is 22 characters
  // long and is wiped by 22 backspaces and 22 spaces.
  EXPECT_EQ(rig.local, "\n[Enter] to continue...\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b                      \n");
  Rig idle;
  // The call's own end is put far beyond the idle limit, so that the idle limit is the one that
  // ends the wait.
  call.settings.end_time = idle.clock.seconds() + 10000;
  set_wait_hook([&](WaitFor, int ms) { idle.clock.ms += std::max(ms, 1); });
  try {
    wait_for_enter();
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, EXIT_DROPPED);
  }
  EXPECT_THAT(idle.local, testing::HasSubstr("\n\x1b[KUser time-out..."));
  EXPECT_EQ(idle.clock.seconds() - SimClock::START, 241);
}

// Found along PATH however long the path; an open call's heading shows where, a restricted
// caller's only the file's name.
TEST(Help, FoundAlongThePathAndPaged) {
  ScratchDir dir;
  // This part alone is 125 characters long, before the scratch folder's path is added. mkdir makes
  // one level at a time, hence the three calls from the top down.
  const std::string deep = "bin/" + std::string(60, 'd') + "/" + std::string(60, 'e');
  mkdir("bin", 0755);
  mkdir(("bin/" + std::string(60, 'd')).c_str(), 0755);
  mkdir(deep.c_str(), 0755);
  dir.write(deep + "/scrivo.hlp", "Help line\r\n");
  // PATH belongs to the whole process, so it is copied before setenv replaces it and put back for
  // the tests that follow.
  const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", ("/nonexistent:" + dir.path() + "/" + deep).c_str(), 1);
  for (const bool restricted : {false, true}) {
    Rig rig;
    call.settings.restricted = restricted;
    answers(rig, {"\r"});
    show_text_file(true);
    const std::string shown = restricted ? "scrivo.hlp" : dir.path() + "/" + deep + "/scrivo.hlp";
    EXPECT_THAT(rig.local, testing::HasSubstr(" -=-=Reading: " + shown + "=-=-  Page #1\nHelp line\n"));
  }
  setenv("PATH", old_path.c_str(), 1);
}

TEST(Help, NowhereToBeFound) {
  ScratchDir dir;
  Rig rig;
  const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  show_text_file(true);
  setenv("PATH", old_path.c_str(), 1);
  // Comparing the whole output also shows that no pause follows the message.
  EXPECT_EQ(rig.local, "\nSorry, no help available.\n");
}

TEST(View, TypedStopsAtSpaceAndMasksCannotBeOpened) {
  ScratchDir dir;
  Rig rig;
  dir.write("A.TXT", file_of(5));
  // The name is typed in lower case and shown in capitals; the T after the Enter answers the
  // second question.
  rig.keys = "a.txt\rT";
  show_text_file(false);
  EXPECT_THAT(rig.local, testing::HasSubstr("\nFilename to view? A.TXT\n\n[T]yped || [P]aged? [P] T\nline 1\nline 2\n"));
  EXPECT_THAT(rig.local, testing::HasSubstr("line 5\n\n\n"));
  rig.keys = "*.txt\r";
  show_text_file(false);
  EXPECT_THAT(rig.local, testing::HasSubstr("\nCannot open *.TXT\n"));
  rig.keys = "none.txt\r";
  show_text_file(false);
  EXPECT_THAT(rig.local, testing::HasSubstr("\nCan't find NONE.TXT\n"));
  Rig halted;
  dir.write("A.TXT", file_of(5));
  // The x does not halt the listing, the space behind it does. A halted listing ends with the same
  // blank lines as the complete one above.
  halted.keys = "A.TXT\rTx ";
  show_text_file(false);
  EXPECT_THAT(halted.local, testing::HasSubstr("line 1\n\n\n"));  // stopped before line 2
}

TEST(Directory, TwoToARowWithTotals) {
  ScratchDir dir;
  Rig rig;
  dir.write("A.TXT", "12345");
  dir.write("B.TXT", std::string(1048576, 'x'));
  dir.write("C.DOC", "1");
  mkdir("D.DIR", 0755);
  std::tm tm{};
  // Noon, with mktime left to work out summer time, keeps the local date at 3 January.
  tm.tm_year = 2005 - 1900, tm.tm_mon = 0, tm.tm_mday = 3, tm.tm_hour = 12, tm.tm_isdst = -1;
  const time_t t = mktime(&tm);
  for (const char* f : {"A.TXT", "B.TXT", "C.DOC"}) {
    utimbuf times{t, t};
    utime(f, &times);
  }
  answers(rig, {"\r", "\r"});
  list_directory();
  // Each entry fills 38 columns: 15 for the name, at least 6 for the size, then the date and
  // padding. The seven digits of 1048576 therefore cost one space of padding. The year 2005 shows
  // as a bare 5, and D.DIR is neither listed nor counted: 5 + 1048576 + 1 = 1048582.
  EXPECT_THAT(rig.local, testing::HasSubstr("\nMask? [*.*]: *.*\n\n[Space] to halt\n"
                           "A.TXT               5  01/03/5        "
                           "B.TXT          1048576  01/03/5       \n"
                           "C.DOC               1  01/03/5        "
                           "\n3 matching files found totalling 1048582 bytes.\n[Enter] to continue..."))
      << rig.local;
  answers(rig, {"*.none\r"});
  list_directory();
  EXPECT_THAT(rig.local, testing::HasSubstr("\nNo matching files found.\n"));
}

// Names reach the caller without their control bytes (an OSC title change here) and cut to
// their column; sizes and the total of 4 GB and more are right.
TEST(Directory, HostileNamesAndHugeSizes) {
  ScratchDir dir;
  Rig rig;
  // ESC and BEL each become "?", which leaves the name 14 characters long; one more than fits, so
  // 12 are kept and "~" marks the cut.
  dir.write("\x1b]0;owned\x07.TXT", "1");
  dir.write("A_VERY_LONG_FILE_NAME.TXT", "22");
  dir.write("BIG", "");
  // 5000000000 does not fit in 32 bits; a size cut to them would show as 705032704.
  ASSERT_EQ(truncate("BIG", 5000000000LL), 0);  // sparse: no space taken
  answers(rig, {"\r", "\r"});
  list_directory();
  EXPECT_THAT(rig.local, testing::Not(testing::HasSubstr("\x1b]")));
  EXPECT_THAT(rig.local, testing::HasSubstr("?]0;owned?.T~       1  "));
  EXPECT_THAT(rig.local, testing::HasSubstr("A_VERY_LONG_~       2  "));
  EXPECT_THAT(rig.local, testing::HasSubstr("BIG            5000000000  "));
  EXPECT_THAT(rig.local, testing::HasSubstr("3 matching files found totalling 5000000003 bytes."));
  // 9Bh is the one-byte form of ESC [, so it must be replaced too. The literal is split because
  // "\x9b2" would be read as one longer hex escape.
  EXPECT_EQ(listed_name("\x9b" "2J"), "?2J");
}

TEST(Directory, ColoursWithGraphics) {
  ScratchDir dir;
  Rig rig;
  call.settings.graphics = 1;
  dir.write("A", "1");
  answers(rig, {"a\r", "\r"});
  list_directory();
  // The name's sequence turns bold on, and those for the size and the date change only the colour,
  // so the whole row stays bold.
  EXPECT_THAT(rig.local, testing::HasSubstr("\x1b[0;1;33mA              \x1b[36m     1  \x1b[34m"));
  EXPECT_THAT(rig.local, testing::HasSubstr("\n\x1b[0;1;32m1 matching files found totalling 1 bytes.\x1b[0;1;31m\n[Enter]"));
}

}  // namespace

namespace {

// The help file the SysOp installs: two pages at the default screen length, no line wider
// than the caller's screen.
TEST(Help, TheBundledHelpFileFitsTwoPages) {
  ScratchDir dir;
  Rig rig;
  std::ifstream in(std::string(SCRIVO_SOURCE_DIR) + "/data/Scrivo.HLP", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A help file that could not be opened also ends up as empty text, and stops the test here.
  ASSERT_FALSE(text.str().empty());
  dir.write("SCRIVO.HLP", text.str());
  answers(rig, {"N", "\r"});
  view_file("SCRIVO.HLP");
  // One prompt means that page 2 is not full either: a 21st line with its line end would bring a
  // second prompt.
  EXPECT_EQ(occurrences(rig.local, PROMPT), 1);
  EXPECT_THAT(rig.local, testing::HasSubstr("Page #2\n"));
  EXPECT_THAT(rig.local, testing::Not(testing::HasSubstr("Page #3\n")));
  std::string line;
  while (std::getline(text, line)) EXPECT_LE(line.size(), 80u) << line;  // 79 and its CR
}

}  // namespace

namespace {

TEST(Viewer, PagesAfter101AreNumberedFrom2Again) {
  ScratchDir dir;
  Rig rig;
  dir.write("LONG.TXT", file_of(21 * 104));
  // A hundred N reach page 101, the next shows the page numbered 2 again and the last one more
  // page, where S stops. With 104 pages the file does not run out first.
  std::vector<std::string> keys(102, "N");
  keys.push_back("S");
  answers(rig, keys);
  view_file("LONG.TXT");
  const std::size_t p101 = rig.local.find("Page #101\n");
  ASSERT_NE(p101, std::string::npos);
  EXPECT_THAT(rig.local, testing::Not(testing::HasSubstr("Page #102\n")));
  // The page after 101 is page 2 again, and shows the lines that follow page 101.
  EXPECT_NE(rig.local.find("  -=-=Reading: LONG.TXT=-=-  Page #2\nline " + std::to_string(21 * 101 + 1) + "\n", p101),
            std::string::npos);
}

}  // namespace
