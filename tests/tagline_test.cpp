// Taglines: the sysop's file found and read, the prompt at the save in both editors, the pick
// by number, at random and by a word, and where the tagline goes on each BBS.
#include "support/test_text.h"

#include <cstdlib>

#include "base/call.h"
#include "files/taglines.h"
#include "fullscreen/tagline_list.h"
#include "base/edit_keys.h"
#include "support/door_log_capture.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

const std::string TAGLINES =
    "First tagline.\r\n"
    "\r\n"
    "Second \x1b[31mtagline\x07.\r\n"
    "   \r\n" +
    std::string(100, 'L') + "\r\nA cat sat on the mat.\r\n";

// SCRIVO_TAGLINES for a test's length.
struct TaglineVariable {
  explicit TaglineVariable(const char* value) { setenv("SCRIVO_TAGLINES", value, 1); }
  ~TaglineVariable() { unsetenv("SCRIVO_TAGLINES"); }
};

// The list's / finds a word in any case, by Unicode's case folding.
TEST(Taglines, FindingAWordInAnyCase) {
  const std::vector<std::string> lines = {"A cat sat.", "Dogs bark.", "CATALOGUE", "Stra\xc3\x9f" "e"};
  EXPECT_EQ(taglines_with(lines, "CAT"), (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(taglines_with(lines, "cAt"), (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(taglines_with(lines, "STRASSE"), (std::vector<std::size_t>{3}));
  EXPECT_TRUE(taglines_with(lines, "cow").empty());
}

TEST(Taglines, ReadAsTypedSkippingEmptyLinesCutToTheWidth) {
  const std::vector<std::string> lines = taglines_of("One\r\n\r\n  Two  \r\n" + std::string(90, 'x') + "\r\n", 69);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "One");
  EXPECT_EQ(lines[1], "Two");
  EXPECT_EQ(lines[2], std::string(69, 'x'));
  std::string many;
  for (int i = 0; i < 6000; ++i) many += "t\r\n";
  EXPECT_EQ(taglines_of(many, 69).size(), TAGLINES_READ_MAX);
}

// The pick at random depends on its seed alone, and lands on every tagline.
TEST(Taglines, ARandomPickIsTheSeedsAndSpreads) {
  EXPECT_EQ(random_tagline(5000, 42), random_tagline(5000, 42));
  std::vector<int> hits(7, 0);
  for (uint64_t seed = 0; seed < 700; ++seed) ++hits[random_tagline(7, seed)];
  for (const int h : hits) EXPECT_GT(h, 60);
  EXPECT_EQ(random_tagline(0, 1), 0u);
}

// The line editor: asked at S, a page of them, a number takes one; what typing would refuse
// (ESC, BEL) is not in it, and it goes at the end behind an empty line and "... ".
TEST(Taglines, TheLineEditorsPromptAndList) {
  const struct {
    const char* name;
    std::vector<Step> answers;
    std::string tail;  // how the saved message ends
  } cases[] = {
      {"a number", {caller("\r"), caller("2\r")}, "My text.\r\n\r\n... Second [31mtagline.\r\n"},
      {"a word", {caller("\r"), caller("/CAT\r"), caller("4\r")}, "My text.\r\n\r\n... A cat sat on the mat.\r\n"},
      {"none", {caller("\r"), caller("q\r")}, "My text.\r\n"},
      {"declined", {caller("N")}, "My text.\r\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("Scrivo.TAG", TAGLINES);
    Session s;
    s.remote = true;
    s.args = {"NOTE.TXT", "-B38400"};  // restricted: S saves at once and ends the call
    s.script = {caller("My text.\r"), caller("\r"), caller("S")};
    s.script.insert(s.script.end(), c.answers.begin(), c.answers.end());
    EXPECT_EQ(s.run(), 0) << c.name;
    EXPECT_EQ(dir.read("NOTE.TXT"), c.tail) << c.name;
    EXPECT_THAT(s.to_caller, testing::HasSubstr("Add a tagline? (Y-n) ")) << c.name;
    if (c.answers.size() > 1) {
      EXPECT_THAT(s.to_caller, testing::HasSubstr("\r\n   1: First tagline.\r\n   2: Second")) << c.name;
      EXPECT_THAT(s.to_caller, testing::HasSubstr("   3: " + std::string(69, 'L') + "\r\n")) << c.name;  // a line's 73 less "... "
    }
  }
}

// No file, SCRIVO_TAGLINES=none, WWIV's DISABLE.TAG, a named file that is not there or one
// that holds none: no prompt; the door log says why where the sysop has something to mend.
TEST(Taglines, NoPromptWithoutThemAndTheLogSaysWhy) {
  const struct {
    const char* name;
    const char* variable;  // SCRIVO_TAGLINES, or null
    bool disable_tag;
    const char* logged;    // "" for nothing
  } cases[] = {
      {"no file", nullptr, false, ""},
      {"turned off", "none", false, ""},
      {"DISABLE.TAG", nullptr, true, ""},
      {"named, not there", "/nowhere/tags", false, "no tagline prompt: SCRIVO_TAGLINES names /nowhere/tags, which is not there\n"},
      {"named, empty", "EMPTY.TAG", false, "no tagline prompt: EMPTY.TAG cannot be read, or is empty\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    DoorLogCapture log(dir);
    if (c.variable || c.disable_tag) dir.write("Scrivo.TAG", TAGLINES);
    dir.write("EMPTY.TAG", "");
    if (c.disable_tag) dir.write("DISABLE.TAG", "");
    std::optional<TaglineVariable> variable;
    if (c.variable) variable.emplace(c.variable);
    dir.write("msginf", "Bob Caller\r\nAlice Caller #1 @0\r\nRe: Hello\r\n0\r\nGeneral\r\nNO\r\n");
    Session s = remote_session({"msgtmp", "-B38400"},
                               {caller("Mine.\r"), caller("\r"), caller("S")});
    EXPECT_EQ(s.run(), 0) << c.name;
    log.stop();
    EXPECT_THAT(s.to_caller, testing::Not(testing::HasSubstr("tagline"))) << c.name;
    EXPECT_EQ(log.text(), *c.logged ? std::string("scrivo: ") + c.logged : "") << c.name;
    EXPECT_EQ(dir.read("msgtmp"), "Mine.\r\n") << c.name;
  }
}

// Synchronet names editor.tag on MSGINF's seventh line: the tagline goes there (in code page
// 437), not into the message, and Synchronet adds it after the signature. SCRIVO_TAGLINES
// names the file.
TEST(Taglines, SynchronetTakesItThroughEditorTag) {
  ScratchDir dir;
  dir.write("tags.txt", "Caf\xc3\xa9 au lait.\r\n");
  const TaglineVariable variable((dir.path() + "/tags.txt").c_str());
  dir.write("MSGINF", "Bob Caller\r\nAlice Caller\r\nRe: Lunch\r\n42\r\nGeneral\r\nNO\r\n" + dir.path() +
                          "/editor.tag\r\nCP437\r\n");
  Session s = remote_session({"MSGTMP", "-B38400"},
                             {caller("Yes.\r"), caller("\r"), caller("S"), caller("Y"), caller("1\r")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "Yes.\r\n");
  EXPECT_EQ(dir.read("editor.tag"), "\r\n... Caf\x82 au lait.\r\n");
}

// The full screen's list: a highlight, Down and Enter take the second; ESC takes none.
TEST(Taglines, TheFullScreensList) {
  for (const bool taken : {true, false}) {
    ScratchDir dir;
    dir.write("Scrivo.TAG", TAGLINES);
    Session s = remote_session({"NOTE.TXT", "-B38400", "-G1", "-L24", "-W80", "-F1"},
                               {caller("Text."), caller("\x1a"), caller("Y"), caller("\x1b[B"), caller(taken ? "\r" : "\x1b")});
    if (!taken) s.script.push_back(wait_ms(600));  // ESC alone, not a sequence's start
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(dir.read("NOTE.TXT"), taken ? "Text.\r\n\r\n... Second [31mtagline.\r\n" : "Text.\r\n");
    EXPECT_THAT(s.to_caller, testing::HasSubstr("\x1b[7m    1 First tagline."));
  }
}

// The list's keys: a number typed and Enter, the highlight's moves, R from its seed.
TEST(Taglines, TheListsKeys) {
  TaglinePicker picker(30, 10);
  EXPECT_EQ(picker.key(FS_DOWN, 0), TaglinePicker::STAY);
  EXPECT_EQ(picker.at(), 1u);
  picker.key(FS_PAGE_DOWN, 0);
  EXPECT_EQ(picker.at(), 11u);
  EXPECT_EQ(picker.top(), 2u);
  picker.key('2', 0);
  picker.key('5', 0);
  EXPECT_EQ(picker.key(KEY_ENTER, 0), TaglinePicker::TAKE);
  EXPECT_EQ(picker.at(), 24u);
  picker.key('9', 0);
  picker.key('9', 0);
  EXPECT_EQ(picker.key(KEY_ENTER, 0), TaglinePicker::STAY);  // no tagline 99
  EXPECT_EQ(picker.key('R', 7), TaglinePicker::TAKE);
  EXPECT_EQ(picker.at(), random_tagline(30, 7));
  picker.find_next({3, 20});
  EXPECT_EQ(picker.at(), random_tagline(30, 7) < 20 && random_tagline(30, 7) >= 3 ? 20u : 3u);
  EXPECT_EQ(picker.key(27, 0), TaglinePicker::NONE);
}

}  // namespace

namespace {

// At the line limit there is no room for a tagline (it takes two lines): it is said, and the
// message keeps its lines.
TEST(Taglines, NoneGoesPastTheLineLimit) {
  ScratchDir dir;
  dir.write("Scrivo.TAG", TAGLINES);
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S0", "-Z2"},
                             {caller("one\r"), caller("\r"), caller("S"), caller("Y"), caller("1\r")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("No room for a tagline."));
  EXPECT_EQ(dir.read("NOTE.TXT"), "one\r\n");
}

}  // namespace
