// Delete, move, alter, reformat and read, called directly on a prepared text with the
// caller's answers as keys.
#include "support/test_text.h"

#include <fstream>
#include <iterator>

#include "buffer/line_buffer.h"
#include "comm/output.h"
#include "edit/line_commands.h"
#include "edit/read_lines.h"
#include "edit/reformat.h"
#include "text/columns.h"
#include "platform/wait.h"
#include "shell/settings.h"
#include "base/call.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

void fill(const std::vector<std::string>& texts) {
  clear_buffer(call.buffer);
  uint16_t n = 0;
  for (const auto& t : texts) {
    LineNode* node = new_line_node();
    node->number = ++n;
    node->text.assign(t.substr(0, MAX_LINE_TEXT));  // what a buffer line holds
    node->line_end.assign(HARD_END);
    call.buffer.head = insert_line(call.buffer, node);
  }
}

// Each line's text is its own starting number, so after a delete or move order() shows where every
// line came from, whatever its number is now.
std::vector<std::string> numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back(std::to_string(i));
  return v;
}

// Follows only the next links from the head, so it shows the sequence of texts and not the line
// numbers or the tail. The delete and move tests ask buffer_fault() as well for that reason.
std::string order() {
  std::string s;
  for (LineNode* p = call.buffer.head; p; p = p->next) s += (s.empty() ? "" : ",") + std::string(p->text);
  return s;
}

// The keys answer the prompts in turn, with \r as Enter. An empty shown matches any screen, so
// such a row checks only the order and the buffer.
struct CommandCase {
  const char* name;
  int lines;
  std::string keys;
  std::string order;
  std::string shown;  // must appear on the local screen
};

class Delete : public testing::TestWithParam<CommandCase> {};
class Move : public testing::TestWithParam<CommandCase> {};

TEST_P(Delete, Lines) {
  Rig rig;
  fill(numbered(GetParam().lines));
  rig.keys = GetParam().keys;
  delete_lines();
  EXPECT_EQ(order(), GetParam().order);
  EXPECT_THAT(rig.local, testing::HasSubstr(GetParam().shown)) << rig.local;
  EXPECT_STREQ(buffer_fault(call.buffer), "");
}

TEST_P(Move, Lines) {
  Rig rig;
  fill(numbered(GetParam().lines));
  rig.keys = GetParam().keys;
  move_lines();
  EXPECT_EQ(order(), GetParam().order);
  EXPECT_THAT(rig.local, testing::HasSubstr(GetParam().shown)) << rig.local;
  EXPECT_STREQ(buffer_fault(call.buffer), "");
}

// Enter at the first question takes the last line, and Enter at the second makes a range of one:
// "5\r\r" deletes #5-#5. The last line gets no second question, so a single \r is enough for 30
// lines. A start beyond the end aborts at once, a backwards range after its second answer.
const CommandCase DELETE_CASES[] = {
    {"EmptyAnswerTakesTheLast", 30, "\r", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29",
     "Delete line (1-30) #30-#30\n"},
    {"OneLine", 10, "5\r\r", "1,2,3,4,6,7,8,9,10", "#5-#5\n"},
    {"Range", 10, "5\r7\r", "1,2,3,4,8,9,10", "#5-#7\n"},
    {"BackwardsRangeAborts", 10, "7\r5\r", "1,2,3,4,5,6,7,8,9,10", "\nAborted"},
    {"BeyondTheEndAborts", 3, "4\r", "1,2,3", "#4\nAborted"},
};
// The moved block goes before the target on the way up and behind it on the way down. So 5 to 2
// gives 1,5,2 and 2 to 5 gives 1,3,4,5,2: a single line ends up at the number that was asked for.
// Unlike in delete, an empty first answer aborts, and so does a target within the range (4 in
// 3-6).
const CommandCase MOVE_CASES[] = {
    {"Up", 10, "5\r\r2\r", "1,5,2,3,4,6,7,8,9,10", "\nMove complete\n"},
    {"Down", 10, "2\r\r5\r", "1,3,4,5,2,6,7,8,9,10", "\nMove complete\n"},
    {"BlockDown", 10, "2\r3\r5\r", "1,4,5,2,3,6,7,8,9,10", "#2-#3 to which #5"},
    {"HeadBlockToTheEnd", 10, "1\r2\r10\r", "3,4,5,6,7,8,9,10,1,2", "\nMove complete\n"},
    {"LastLineSkipsTheRangeQuestion", 10, "10\r1\r", "10,1,2,3,4,5,6,7,8,9", "#10 to which #1"},
    {"TargetInsideTheRange", 10, "3\r6\r4\r", "1,2,3,4,5,6,7,8,9,10", "\nAborted"},
    {"EmptyFirstAnswer", 10, "\r", "1,2,3,4,5,6,7,8,9,10", "#\nAborted\n"},
    {"OneLineMessage", 1, "", "1", ""},
};
INSTANTIATE_TEST_SUITE_P(Table, Delete, testing::ValuesIn(DELETE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Table, Move, testing::ValuesIn(MOVE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Alter, ReplaceMarkAndDelete) {
  Rig rig;
  fill({"the cat sat on the cat"});
  // fill() gives hard ends, so a soft one is set here to prove that altering the text leaves the
  // line's end alone.
  call.buffer.head->line_end.assign(SOFT_END);
  rig.keys = "cat\rdog\r";
  alter_line(1);
  EXPECT_EQ(order(), "the dog sat on the cat");
  EXPECT_STREQ(call.buffer.head->line_end.c_str(), SOFT_END);
  EXPECT_THAT(rig.local, testing::HasSubstr("\nthe cat sat on the cat\n    ^^^\nText to replace string? dog"));
  EXPECT_THAT(rig.local, testing::HasSubstr("\nLine #001 now reads:\nthe dog sat on the cat"));
  // An empty replacement means deletion and needs a Y. Only the word goes, so the spaces on both
  // sides of it stay and "the  sat" has two. The n further down leaves the line untouched.
  rig.keys = "dog\r\rY\r";
  alter_line(1);
  EXPECT_EQ(order(), "the  sat on the cat");
  rig.keys = "sat\r\rn\r";
  alter_line(1);
  EXPECT_EQ(order(), "the  sat on the cat");
  // The search minds case: the line still holds "cat", but "Cat" is not found.
  rig.keys = "Cat\r";
  alter_line(1);
  EXPECT_THAT(rig.local, testing::HasSubstr("\nString not found.\n"));
}

TEST(Alter, ReplacementNeverMakesTheLineLongerThanATypedOne) {
  Rig rig;
  // 70 + 1 + 2 characters make 73, already the limit. With all 20 y's the line would reach 91.
  fill({std::string(70, 'x') + " ab"});
  rig.keys = "ab\r" + std::string(20, 'y') + "\r";
  alter_line(1);
  EXPECT_EQ(call.buffer.head->text.size(), 73u);  // W - 7
}

std::string ends() {
  std::string s;
  for (LineNode* p = call.buffer.head; p; p = p->next) s += p->line_end.view() == HARD_END ? 'H' : 'S';
  return s;
}

// The three lines of 20 characters and two joining spaces make 62. The leading space of "
// indented" starts a new paragraph, so that line and the one after it stay as they were.
TEST(Reformat, JoinsAParagraphUpToAnIndentedLine) {
  Rig rig;
  fill({"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb", "cccccccccccccccccccc", " indented", "after"});
  rig.keys = "1\r";
  reformat_paragraph();
  EXPECT_EQ(order(), "aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbb cccccccccccccccccccc, indented,after");
  EXPECT_EQ(ends(), "HHH");
  EXPECT_EQ(call.buffer.head->text.size(), 62u);
}

TEST(Reformat, SentenceEndsGetTwoSpacesAndLongTextRewraps) {
  Rig rig;
  const std::string w = "word ";
  std::string long_line;
  for (int i = 0; i < 14; ++i) long_line += w;  // 70 characters
  // Joined, this is 4 + 2 + 69 + 1 + 4 = 80 characters, too long for one line, so the first line
  // must come out with a soft end. The empty line closes the paragraph and must still be the tail.
  fill({"End.", long_line, "tail", ""});
  rig.keys = "1\r";
  reformat_paragraph();
  EXPECT_EQ(call.buffer.head->text.substr(0, 10), "End.  word");
  EXPECT_LE(call.buffer.head->text.size(), 72u);
  EXPECT_EQ(ends().back(), 'H');
  EXPECT_EQ(ends().substr(0, 1), "S");
  EXPECT_EQ(call.buffer.tail->text, "");
}

TEST(Reformat, BadAnswers) {
  Rig rig;
  fill({"a", "b", "c"});
  // The last line has nothing after it to join, so of three lines only 1-2 are offered and 3 is
  // refused.
  rig.keys = "3\r";
  reformat_paragraph();
  rig.keys = "\r";
  reformat_paragraph();
  EXPECT_THAT(rig.local, testing::HasSubstr("(1-2) Reformat paragraph from which line #: 3\nAborted"));
  EXPECT_THAT(rig.local, testing::HasSubstr("#: \nAborted\n"));
  EXPECT_EQ(order(), "a,b,c");
}

TEST(Reformat, ACarryLongerThanALineIsNotLost) {
  Rig rig;
  fill({std::string(79, 'x') + " y", std::string(80, 'z'), "end"});
  rig.keys = "1\r";
  reformat_paragraph();
  std::string all;
  for (LineNode* p = call.buffer.head; p; p = p->next) all += p->text;
  EXPECT_EQ(std::count(all.begin(), all.end(), 'z'), 80);
  EXPECT_EQ(std::count(all.begin(), all.end(), 'x'), 79);
  EXPECT_STREQ(buffer_fault(call.buffer), "");
}

// A word longer than the wrap column (a URL) stays whole on a line of its own, and the words
// around it are not run together.
TEST(Reformat, AWordLongerThanTheWrapColumnStaysWhole) {
  const std::string url = "https://example.org/" + std::string(58, 'u');  // 78 characters
  for (const int width : {80, 40}) {
    Rig rig;
    call.settings.width = static_cast<uint8_t>(width);
    fill({"see", url, "thanks a lot", "bye"});
    rig.keys = "1\r";
    reformat_paragraph();
    std::vector<std::string> lines;
    for (LineNode* p = call.buffer.head; p; p = p->next) lines.emplace_back(p->text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), url), lines.end()) << width << ": " << order();
    std::string words;
    for (const std::string& l : lines) words += l + " ";
    EXPECT_EQ(words, "see " + url + " thanks a lot bye ") << width;
    EXPECT_STREQ(buffer_fault(call.buffer), "");
  }
}

// F on a quoted paragraph, at each width a caller may have: its lines join behind their
// marks and wrap with them on every line; a line behind other marks (nested deeper, or
// none) is another paragraph, and plain text never takes in a quoted line.
TEST(Reformat, AQuotedParagraphWrapsBehindItsMarks) {
  const std::vector<std::string> quoted = {" AB> The quick brown fox jumps", " AB> over the lazy dog and runs",
                                           " AB> far away into the woods.", " AB> CD> nested deeper",
                                           " AB> CD> and more of it", " AB>", " AB> a second paragraph"};
  const std::string body = "The quick brown fox jumps over the lazy dog and runs far away into the woods.";
  for (const int width : {32, 40, 57, 64, 80}) {
    Rig rig;
    call.settings.width = static_cast<uint8_t>(width);
    fill(quoted);
    reformat_from(1);
    std::vector<std::string> lines;
    for (LineNode* p = call.buffer.head; p; p = p->next) lines.emplace_back(p->text);
    std::string joined;
    std::size_t k = 0;
    for (; k < lines.size() && lines[k].compare(0, 8, " AB> CD>") != 0; ++k) {
      ASSERT_EQ(lines[k].compare(0, 5, " AB> "), 0) << width << ": " << lines[k];
      EXPECT_LT(text_columns(lines[k]), static_cast<std::size_t>(width)) << width << ": " << lines[k];
      joined += (joined.empty() ? "" : " ") + lines[k].substr(5);
    }
    EXPECT_EQ(joined, body) << width;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(k), lines.end()),
              std::vector<std::string>(quoted.begin() + 3, quoted.end()))
        << width;
    EXPECT_STREQ(buffer_fault(call.buffer), "");
  }
  Rig rig;
  fill({"plain text", "AB> quoted with no space before", " AB> CD> x", " AB> y"});
  reformat_from(1);
  EXPECT_EQ(order(), "plain text,AB> quoted with no space before, AB> CD> x, AB> y");
  reformat_from(3);
  EXPECT_EQ(order(), "plain text,AB> quoted with no space before, AB> CD> x, AB> y");
}

TEST(Read, ShortTextListedWholeLongTextFromAChosenLine) {
  {
    Rig rig;
    fill(numbered(20));
    read_lines();
    EXPECT_THAT(rig.local, testing::Not(testing::HasSubstr("Read from line")));
    EXPECT_THAT(rig.local, testing::HasSubstr("001: 1\n"));
    EXPECT_THAT(rig.local, testing::HasSubstr("020: 20\n"));
  }
  Rig rig;
  fill(numbered(30));
  // 45 is beyond the 30 lines: the two digits are rubbed out on the screen, 1 is shown in their
  // place and the listing starts there.
  rig.keys = "45\r";
  set_wait_hook([&](WaitFor, int) { rig.keys = "N"; });  // answer at the More prompt
  read_lines();
  EXPECT_THAT(rig.local, testing::HasSubstr("\nRead from line # (1-30): 45\b \b\b \b1\n[Space] to halt\n001: 1\n"));
  EXPECT_THAT(rig.local, testing::HasSubstr("023: 23\nMore? (Y-n) "));
  EXPECT_THAT(rig.local, testing::Not(testing::HasSubstr("024: 24")));
}

TEST(Read, LongLinesCountTwiceAndSpaceHalts) {
  Rig rig;
  call.settings.screen_length = 5;
  fill({std::string(75, 'a'), "b", "c", "d", "e", "f"});
  rig.keys = "\r";
  set_wait_hook([&](WaitFor, int) { rig.keys = "N"; });
  read_lines();
  EXPECT_THAT(rig.local, testing::HasSubstr("003: c\nMore?"));  // 2 + 1 + 1 = 4 lines
  Rig again;
  fill(numbered(3));
  // Three lines are listed without the question for a starting line, so the waiting space is not
  // taken as an answer. It halts the listing once the first line is out.
  again.keys = " ";
  read_lines();
  EXPECT_THAT(again.local, testing::HasSubstr("001: 1\n"));
  EXPECT_THAT(again.local, testing::Not(testing::HasSubstr("002: 2")));
}

}  // namespace

namespace {

// A call's caller bytes from tests/calls, a chunk a wait.
std::vector<Step> caller_steps(const std::string& name) {
  std::ifstream in(std::string(SCRIVO_SOURCE_DIR) + "/tests/calls/" + name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty()) << name;
  std::vector<Step> steps;
  for (std::size_t from = 0;;) {
    const std::size_t end = bytes.find('\xfd', from);
    steps.push_back(caller(bytes.substr(from, end - from)));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return steps;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A replacement that does not fit (the line limit, a line's bytes) is not made at all, with W
// and with Ctrl-F's R: every match is either the whole replacement or as it was, and the count
// said is the count made (found by fuzzing: "longerre", "xy" were left half made).
TEST(Replacements, WholeOrNotAtAll) {
  // A line of exactly a line's bytes, "ab" a word of its own in it: "xyz" is a byte too many.
  std::string accents;
  for (int i = 0; i < 158; ++i) accents += "\xcc\x81";  // on the space: they make no cluster with "ab"
  const std::vector<Step> at_the_byte_limit = {caller("ab " + accents + "c\r"), caller("\r"), caller("W"), caller("ab\r"),
                                               caller("xyz\r"), caller("Y"), caller("S"), caller("\r")};
  const struct {
    const char* file;  // the call, or null for the script below
    std::vector<std::string> switches;
    std::string from, to;
    bool full_screen;
    const std::vector<Step>* script = nullptr;
  } cases[] = {
      {"call-menu-w-partial-replace-line-limit.caller", {"-Z2"}, "word", "longerreplacementtext", false},
      // Found by fuzzing: "ab" there is a letter and the accents on its "b", no match now (a
      // match begins and ends between grapheme clusters), so nothing can be half made.
      {"call-menu-w-partial-replace-byte-limit.caller", {"-U1"}, "ab", "xyz", false},
      {nullptr, {"-U1"}, "ab", "xyz", false, &at_the_byte_limit},
      {"call-ctrlf-partial-replace-line-limit.caller", {"-Z2", "-F1"}, "word", "longerreplacementtext", true},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    std::vector<std::string> args = {"NOTE.TXT", "-B38400", "-S0", "-T5", "-G1", "-L10"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    std::vector<Step> script = c.file ? caller_steps(c.file) : *c.script;
    const char* const name = c.file ? c.file : "a line at its byte limit";
    std::string typed;
    for (const Step& step : script) typed += step.bytes;
    const std::size_t matches = count_of(typed.substr(0, typed.find(c.full_screen ? '\x06' : 'W')), c.from);
    Session s = remote_session(args, script);
    s.run();
    const std::string saved = dir.read("NOTE.TXT");
    std::string joined;  // the text as it reads, its lines' ends taken out
    for (const LineNode* p = call.buffer.head; p; p = p->next) joined += p->text;
    const std::string& text = saved == "<missing>" ? joined : saved;
    const std::size_t made = count_of(text, c.to);
    EXPECT_EQ(count_of(text, c.from) + made, matches) << name << ": " << text;
    EXPECT_EQ(count_of(text, c.to.substr(0, 2)), made) << name << ": a replacement half made: " << text;
    if (!c.full_screen && s.to_caller.find("String not found.") == std::string::npos) {
      EXPECT_THAT(s.to_caller, testing::HasSubstr("\r\n" + std::to_string(made) + " replaced.\r\n")) << name;
      if (made < matches) {
        EXPECT_THAT(s.to_caller, testing::HasSubstr("not replaced, left as they were: ")) << name;
      }
    }
    if (!c.file) {
      EXPECT_THAT(s.to_caller, testing::HasSubstr("1 not replaced, left as they were: a line would hold more than a line can."));
    }
    clear_buffer(call.buffer);
  }
}

}  // namespace

namespace {

// No line passes what a line holds, in columns and in bytes: a pipe code completed at a line's
// 320 bytes (a UTF-8 caller), and a Synchronet quote whose colour codes fill a line's bytes,
// put in by > and by the quote window; the quote keeps its marks on every piece and a code is
// never cut from its letter.
TEST(Lines, NeverPassWhatALineHolds) {
  std::string coloured = "xx";
  for (int i = 0; i < 100; ++i) coloured += "\x01h\x01r#";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<Step> script;
    bool synchronet;
  } cases[] = {
      {"a pipe code at the byte limit", {"NOTE.TXT", "-B38400", "-S0", "-T5", "-G1", "-L10", "-Kpipe", "-U1"},
       caller_steps("call-pipe-code-past-byte-limit.caller"), false},
      {"a coloured quote put in by >", {"MSGTMP", "-B38400", "-G1"}, {caller("\r"), caller(">"), caller("S")}, true},
      {"a coloured quote from the quote window", {"MSGTMP", "-B38400", "-G1", "-F1", "-W80", "-L24"},
       {caller("\x0f"), caller("A"), caller("\r"), caller("\x1a")}, true},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    if (c.synchronet) {
      dir.write("MSGINF", "Bob Caller\r\nAlice Caller\r\nRe: Lunch\r\n42\r\nGeneral\r\nNO\r\n\r\nCP437\r\n");
      dir.write("QUOTES.TXT", coloured + "\r\n");
    }
    Session s = remote_session(c.args, c.script);
    const int code = s.run();
    EXPECT_TRUE(code >= 0 && code <= 3) << c.name;
    const std::string saved = dir.read(c.args[0]);
    for (std::size_t from = 0; from < saved.size();) {
      std::size_t end = saved.find('\n', from);
      if (end == std::string::npos) end = saved.size();
      std::string line = saved.substr(from, end - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_LE(line.size(), MAX_LINE_BYTES) << c.name;
      if (c.synchronet && !line.empty()) {
        EXPECT_EQ(line.rfind(" AC> ", 0), 0u) << c.name << ": a piece without its marks: " << line;
        EXPECT_NE(line.back(), '\x01') << c.name << ": a code cut from its letter";
      }
      from = end + 1;
    }
    if (c.synchronet) {
      EXPECT_NE(saved, "<missing>") << c.name;
    }
    clear_buffer(call.buffer);
  }
}

}  // namespace
