// Text entry and the prompt routine inside whole calls: word wrap as the caller sees it, the
// line ends stored, insertion, the line limit, the idle limit and the end of the first entry.
#include "base/call.h"
#include "support/test_text.h"

#include <cstdio>

#include "buffer/line_buffer.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

// Walks the global buffer that the last call left behind, so it is meaningful only after run(). A
// line whose stored end is exactly "\r" is marked |H; every other end, an empty one included, is
// marked |S.
std::string texts() {
  std::string s;
  for (LineNode* p = call.buffer.head; p; p = p->next)
    s += std::string(p->text) + (p->line_end.view() == "\r" ? "|H\n" : "|S\n");
  return s;
}

// Each erased column costs three bytes (back, blank, back), which is why six erasures account for
// 18 bytes in the wrap test below.
std::string erase(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\b \b";
  return s;
}

TEST(TextEntry, WordWrapAsTheCallerSeesIt) {
  ScratchDir dir;
  const std::string first = std::string(66, 'a') + " " + "hello";  // 72 characters, space at 66
  Session s;
  s.remote = true;
  s.args = {"NOTE.TXT", "-B38400"};
  s.script = {caller(first), caller(std::string(68, 'b')), caller("\r"), caller("\r")};
  s.run();
  const std::string prompt1 = "\r\n001: ", prompt2 = "\r\n002: ", prompt3 = "\r\n003: ";
  const std::size_t at = s.to_caller.find(prompt1);
  // Stops the test here if the prompt never appeared, since substr would throw on a position of
  // npos.
  ASSERT_NE(at, std::string::npos);
  // Six erasures take the word and the space before it; line 2 starts with the word.
  EXPECT_EQ(s.to_caller.substr(at, prompt1.size() + 72 + 18 + prompt2.size() + 5),
            prompt1 + first + erase(6) + prompt2 + "hello");
  // The carried "hello" counts towards the length: 5 + 68 = 73 characters, one more than the 72 at
  // which the first line returned.
  EXPECT_THAT(s.to_caller, testing::HasSubstr("hello" + std::string(68, 'b') + prompt3));  // 73 returns
  EXPECT_EQ(texts(), std::string(66, 'a') + "|S\nhello" + std::string(68, 'b') + "|S\n");
}

TEST(TextEntry, LineEndsAndCarries) {
  ScratchDir dir;
  Session s;
  s.args = {"NOTE.TXT"};
  s.script = {local_keys(std::string(69, 'x') + " z."),           // full, ends a sentence: hard, no carry
              local_keys(std::string(72, 'y')),                   // full, no space: whole, soft
              local_keys(std::string(40, 'w') + std::string(32, ' ')),  // ends in spaces: soft, trimmed
              local_keys(" \r"),                                  // a space alone: an empty line
              local_keys("short\r"), local_keys("\r")};
  s.run();
  EXPECT_EQ(texts(), std::string(69, 'x') + " z.|H\n" + std::string(72, 'y') + "|S\n" + std::string(40, 'w') +
                         "|S\n|H\nshort|H\n");
}

TEST(TextEntry, EnterOnAFullContinuationLineWraps) {
  ScratchDir dir;
  Session s;
  s.args = {"NOTE.TXT"};
  // Line 2 starts with the carried word and is ended by Enter at exactly 72 characters.
  s.script = {local_keys(std::string(66, 'a') + " abcde"), local_keys(std::string(62, 'b') + " cdef\r"),
              local_keys("\r")};
  s.run();
  EXPECT_EQ(texts(), std::string(66, 'a') + "|S\nabcde" + std::string(62, 'b') + "|S\ncdef|H\n");
}

// A first line returns at eight columns less than the width: 24 here, as 72 at width 80.
TEST(TextEntry, NarrowWidthAndRuler) {
  ScratchDir dir;
  Session s;
  s.args = {"NOTE.TXT", "-W32"};
  s.script = {local_keys(std::string(24, 'q')), local_keys("\r")};
  s.run();
  EXPECT_THAT(s.local, testing::HasSubstr("\n    [----+----1----+----2----+]"));  // 25 marks
  EXPECT_EQ(texts(), std::string(24, 'q') + "|S\n");
}

TEST(TextEntry, LineLimit) {
  ScratchDir dir;
  Session s;
  s.args = {"NOTE.TXT", "-Z2"};
  s.script = {local_keys("one\r"), local_keys("two\r"), local_keys("Q"), local_keys("Y")};
  EXPECT_EQ(s.run(), 1);
  EXPECT_THAT(s.local, testing::HasSubstr("\nMaximum lines allowed already entered.\n"));
  EXPECT_EQ(texts(), "one|H\ntwo|H\n");
}

TEST(TextEntry, PlainFileLoadedAndEntryGoesOnAfterItsLastLine) {
  ScratchDir dir;
  dir.write("NOTE.TXT", "first\r\nsecond\r\n");
  // Put there beforehand so that the final check proves the call removed it.
  dir.write("0", "");
  Session s;
  s.args = {"note.txt"};
  s.script = {local_keys("third\r"), local_keys("\r")};
  s.run();
  EXPECT_THAT(s.local, testing::HasSubstr("\nLoading NOTE.TXT...\n"));
  EXPECT_THAT(s.local, testing::HasSubstr("\n003: third"));
  EXPECT_EQ(texts(), "first|H\nsecond|H\nthird|H\n");
  EXPECT_FALSE(dir.exists("0"));
}

TEST(TextEntry, NewFileMessage) {
  ScratchDir dir;
  Session s;
  s.args = {"new.txt"};
  s.run();
  EXPECT_THAT(s.local, testing::HasSubstr("\nNEW.TXT is a new file.\n"));
}

TEST(InputLine, IdleCallerIsTimedOut) {
  ScratchDir dir;
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B9600"};
  s.script = {caller("abc"), wait_seconds(240), caller("")};
  dir.write("MSGTMP", "x\r");
  // 240 seconds are not yet too long; the next second is.
  s.script = {caller("abc"), wait_seconds(241)};
  // A hang-up also ends with code 2, so the messages and the surviving MSGTMP are what tell a
  // time-out from it.
  EXPECT_EQ(s.run(), 2);
  EXPECT_THAT(s.local, testing::HasSubstr("\nUser time-out...\n"));
  EXPECT_THAT(s.local, testing::Not(testing::HasSubstr("Lost carrier")));
  EXPECT_TRUE(dir.exists("MSGTMP"));  // a time-out is not a lost carrier: nothing is deleted
}

// The two waits add up to 400 seconds, beyond the 240 limit, yet neither exceeds it alone. The
// call survives only if the "a" between them restarts the idle count.
TEST(InputLine, KeysKeepTheCallerAwake) {
  ScratchDir dir;
  Session s;
  s.args = {"NOTE.TXT"};
  s.script = {wait_seconds(200), local_keys("a"), wait_seconds(200), local_keys("b\r"), local_keys("\r"),
              local_keys("Q"), local_keys("Y")};
  EXPECT_EQ(s.run(), 1);
  EXPECT_EQ(texts(), "ab|H\n");
}

TEST(InputLine, LocalKeyboardEndingInALocalCallIsATimeOut) {
  ScratchDir dir;
  Session s;
  s.args = {"NOTE.TXT"};
  s.script = {local_keys("hello")};
  EXPECT_EQ(s.run(), 2);
  EXPECT_THAT(s.local, testing::HasSubstr("hello\nUser time-out...\n"));
}

}  // namespace

#include "edit/text_entry.h"
#include "shell/settings.h"

namespace {

// One row of the table: the screen width, the line going in, what must stay on it and what must
// move to the next line.
struct WrapCase {
  const char* name;
  int width;
  std::string text, kept, carry;
};

class Wrap : public testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, Split) {
  std::string text = GetParam().text;
  // Filled beforehand to show that wrap_line replaces the carry even when nothing moves.
  std::string carry = "stale";
  wrap_line(text, carry, GetParam().width);
  EXPECT_EQ(text, GetParam().kept);
  EXPECT_EQ(carry, GetParam().carry);
}

// The space at the split is dropped. At width 80 a space at index 72 still counts, but one at
// index 75 does not; with no usable space an overlong line is cut after its first character, so 75
// w's and " x" keep a single "w".
const WrapCase WRAP_CASES[] = {
    {"ShortStaysWhole", 80, "a short line", "a short line", ""},
    {"NoSpaceStaysWhole", 80, std::string(72, 'x'), std::string(72, 'x'), ""},
    {"EmptyBecomesASpace", 80, "   ", " ", ""},
    {"LastWordMoves", 80, std::string(66, 'a') + " hello", std::string(66, 'a'), "hello"},
    {"BeyondTheLastColumnGoesToTheCarry", 80, std::string(60, 'a') + " " + std::string(30, 'b'), std::string(60, 'a'),
     std::string(30, 'b')},
    {"SpaceAtTheThresholdKeepsTheWord", 80, std::string(72, 'a') + " zz", std::string(72, 'a'), "zz"},
    {"OnlyLeadingSpaceSplitsAtOne", 80, " " + std::string(75, 'q'), " ", std::string(75, 'q')},
    {"LongWordKeepsItsFirstCharacter", 80, std::string(75, 'w') + " x", "w", std::string(74, 'w') + " x"},
    {"Width32", 32, "twenty characters ab cdefg", "twenty characters ab", "cdefg"},
};
// The row's name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, Wrap, testing::ValuesIn(WRAP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextEntry, Width32ReturnsAt24AndWithACarryAt25) {
  ScratchDir dir;
  Session s;
  s.args = {"NOTE.TXT", "-W32"};
  s.script = {local_keys(std::string(20, 'a') + " bcd"), local_keys(std::string(21, 'e') + "z"), local_keys("\r")};
  s.run();
  EXPECT_EQ(texts(), std::string(20, 'a') + "|S\nbcd" + std::string(21, 'e') + "z|S\n");  // 24, then 25
}

TEST(TextEntry, RulerAtEveryWidth) {
  for (int w = 32; w <= 80; ++w) {
    // A fresh Rig for each width, so that its local output holds one ruler only.
    Rig rig;
    call.settings.width = static_cast<uint8_t>(w);
    show_ruler();
    // The closing bracket comes after width - 1 characters, a count that includes the leading
    // newline: 31 at width 32. From width 79 on the count stays at 78.
    const std::string expected = std::string(RULER).substr(0, std::min<std::size_t>(w - 1, 78)) + "]";
    EXPECT_EQ(rig.local, expected) << w;
  }
}

TEST(TextEntry, InsertionShiftsTheLaterLines) {
  ScratchDir dir;
  dir.write("N.TXT", "1\r\n2\r\n3\r\n4\r\n5\r\n");
  Session s;
  s.args = {"N.TXT"};
  s.script = {local_keys("\r"), local_keys("I"), local_keys("3\r"), local_keys("x\r"), local_keys("y\r"),
              local_keys("\r")};
  s.run();
  EXPECT_EQ(texts(), "1|H\n2|H\nx|H\ny|H\n3|H\n4|H\n5|H\n");
  EXPECT_THAT(s.local, testing::HasSubstr("003: x\n(Inserting)\n004: y\n(Inserting)\n005: "));
}

}  // namespace
