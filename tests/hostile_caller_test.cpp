// Faults found by calling as a hostile or careless caller would: pastes with empty lines,
// keys sent ahead of a question, raw clients' line ends, the keys of today's terminals. Each
// case is named after the fault it guards against.
#include "support/test_text.h"

#include <algorithm>

#include "comm/keys.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

Session reply_call(std::vector<Step> script) {
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B38400"};
  s.script = std::move(script);
  return s;
}

// A paste with empty lines between its paragraphs: the paragraphs after them are text, even
// when they begin with a command's letter and a confirmation.
TEST(Paste, EmptyLinesInsideAPasteStayInTheText) {
  ScratchDir dir;
  dir.write("MSGTMP", "original\r");
  dir.write("MSGTMP.HDR", "FROM Jane\r\n");
  Session s = reply_call({caller("First.\r\rNow you see it.\r\rQuite so.\rY\r\rSo long.\r"), caller("\r"),
                          caller("S")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "First.\r\rNow you see it.\r\rQuite so.\rY\r\rSo long.\r");
}

TEST(Paste, AnEmptyLineWithNothingBehindItBringsTheMenu) {
  ScratchDir dir;
  dir.write("MSGTMP", "original\r");
  Session s = reply_call({caller("Typed.\r"), caller("\r"), caller("S")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "Typed.\r");
}

// "N" at the menu, and the "y" sent with it, before the question was asked: not an answer.
TEST(Paste, KeysSentBeforeAConfirmationDoNotAnswerIt) {
  ScratchDir dir;
  dir.write("MSGTMP", "original\r");
  Session s = reply_call({caller("Keep me.\r"), caller("\r"), caller("Ny"), caller("N"), caller("S")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "Keep me.\r");
}

// Raw clients (no telnet) end lines with CR, LF or CR LF: each is one Enter, and no LF is
// ever stored.
struct LineEndCase {
  const char* name;
  const char* enter;
};
class RawLineEnds : public testing::TestWithParam<LineEndCase> {};

TEST_P(RawLineEnds, EachIsOneEnterAndNoLfIsStored) {
  ScratchDir dir;
  const std::string enter = GetParam().enter;
  Session s;
  s.remote = true;
  s.args = {"NOTE.TXT", "-B38400", "-S1"};
  s.script = {caller("one" + enter), caller("two" + enter), caller(enter), caller("S"), caller(enter), caller("Q"),
              caller("Y")};
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "one\r\ntwo\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, RawLineEnds,
                         testing::Values(LineEndCase{"Cr", "\r"}, LineEndCase{"Lf", "\n"}, LineEndCase{"CrLf", "\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The keys of today's terminals: cursor and editing keys edit, every other sequence is dropped
// whole, and none reaches the menu as a command (F4 is "ESC O S").
struct SequenceCase {
  const char* name;
  bool ss3;
  const char* params;
  uint8_t final;
  uint8_t code;
};
const SequenceCase SEQUENCES[] = {
    {"Up", false, "", 'A', 0x14},           {"Down", false, "", 'B', 0x19},
    {"Right", false, "", 'C', 0x18},        {"Left", false, "", 'D', 0x08},
    {"AppRight", true, "", 'C', 0x18},      {"AppLeft", true, "", 'D', 0x08},
    {"CtrlLeft", false, "1;5", 'D', 0x1A},  {"CtrlRight", false, "1;5", 'C', 0x17},
    {"ShiftLeft", false, "1;2", 'D', 0x08}, {"Home", false, "", 'H', 0x14},
    {"HomeTilde", false, "1", '~', 0x14},   {"HomeVt", false, "7", '~', 0x14},
    {"End", false, "", 'F', 0x19},          {"EndTilde", false, "4", '~', 0x19},
    {"Insert", false, "2", '~', 0x16},      {"Delete", false, "3", '~', 0x15},
    {"PgUp", false, "5", '~', 0},           {"PgDn", false, "6", '~', 0},
    {"F1", true, "", 'P', 0},               {"F4", true, "", 'S', 0},
    {"F5", false, "15", '~', 0},            {"F12", false, "24", '~', 0},
    {"CursorReport", false, "12;40", 'R', 0}, {"PrivateMode", false, "?1", 'h', 0},
    {"FocusIn", false, "", 'I', 0},
};
class CallerSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(CallerSequence, MapsToTheEditingCodeOrNothing) {
  const SequenceCase& c = GetParam();
  EXPECT_EQ(caller_sequence_code(c.ss3, c.params, c.final), c.code);
}

INSTANTIATE_TEST_SUITE_P(Table, CallerSequence, testing::ValuesIn(SEQUENCES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CallerKeys, SequencesAreTakenWholeAndNoneReachesTheMenu) {
  ScratchDir dir;
  dir.write("MSGTMP", "original\r");
  // Typed with Delete, PgUp, F5 and a Ctrl-Left among the letters; at the menu, F4 and Insert.
  Session s = reply_call({caller("ab\x1b[3~\x1b[5~c\x1b[15~d\x1b[1;5De\r"), caller("\r"), caller("\x1bOS\x1b[2~"),
                          caller("S")});
  EXPECT_EQ(s.run(), 0);
  const std::string saved = dir.read("MSGTMP");
  EXPECT_EQ(saved.find_first_of("~[;"), std::string::npos) << saved;
  EXPECT_EQ(occurrences(s.to_caller, "Saving"), 1);  // F4 did not save
}

// A dropped sequence or a NUL does not make the next bytes wait for the next poll.
TEST(CallerKeys, BytesBehindADroppedSequenceAreTakenAtOnce) {
  ScratchDir dir;
  dir.write("MSGTMP", "original\r");
  Session s = reply_call({caller(std::string("\x1b[Hok\0\x1b[5~go\r", 13)), caller("\r"), caller("S")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "okgo\r");
  EXPECT_LT(s.end_ms, 1000);
}

}  // namespace

namespace {

// -Z is a hard limit: typing, insertion and the quote stop at it, the caller is told, the last
// line keeps its last word, and what was typed past it runs no command.
TEST(LineLimit, NoPathAddsLinesBeyondIt) {
  ScratchDir dir;
  dir.write("MSGTMP", "q1\rq2\rq3\rq4\r");
  const std::string last = std::string(60, 'c') + " " + std::string(11, 'd');  // would wrap "ddddddddddd"
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B38400", "-Z3"};
  s.script = {caller("a\r"), caller("b\r"), caller(last + "Sorry\r"), caller("I"), caller(">"), caller("S")};
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "a\rb\r" + last + " \x8d");
  EXPECT_GE(occurrences(s.to_caller, "Maximum lines allowed already entered."), 3);
  EXPECT_EQ(occurrences(s.to_caller, "Saving"), 1);
}

}  // namespace

namespace {

Session open_call(std::vector<std::string> args, std::vector<Step> script) {
  Session s;
  s.args = std::move(args);
  s.script = std::move(script);
  return s;
}

// A Load of a name that does not exist leaves the save name as it was.
TEST(OpenCall, AMistypedLoadIsNoNewSaveName) {
  ScratchDir dir;
  dir.write("NOTES.TXT", "notes\r\n");
  Session s = open_call({"NOTES.TXT", "-S1"}, {local_keys("\r"), local_keys("L"), local_keys("NOTS.TXT\r"),
                                               local_keys("S"), local_keys("\r"), local_keys("Q"), local_keys("Y")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_THAT(s.local, testing::HasSubstr("\nCan't find NOTS.TXT.\n"));
  EXPECT_THAT(s.local, testing::HasSubstr("Enter filename: [NOTES.TXT] "));
  EXPECT_FALSE(dir.exists("NOTS.TXT"));
}

// A file cut at the line limit when loaded is not saved over unless the user says so.
TEST(OpenCall, AFileCutAtTheLimitIsNotOverwrittenUnasked) {
  ScratchDir dir;
  dir.write("LONG.TXT", "1\r\n2\r\n3\r\n4\r\n5\r\n");
  Session declined = open_call({"LONG.TXT", "-S1", "-Z3"}, {local_keys("S"), local_keys("\r"), local_keys("N"),
                                                            local_keys("Q"), local_keys("Y")});
  EXPECT_EQ(declined.run(), 0);
  EXPECT_THAT(declined.local, testing::HasSubstr("LONG.TXT has more lines than the limit: only the first 3 are in the text."));
  EXPECT_THAT(declined.local, testing::HasSubstr("Save anyway? (y-N) "));
  EXPECT_EQ(dir.read("LONG.TXT"), "1\r\n2\r\n3\r\n4\r\n5\r\n");
  Session confirmed = open_call({"LONG.TXT", "-S1", "-Z3"}, {local_keys("S"), local_keys("\r"), local_keys("Y"),
                                                             local_keys("Q"), local_keys("Y")});
  EXPECT_EQ(confirmed.run(), 0);
  EXPECT_EQ(dir.read("LONG.TXT"), "1\r\n2\r\n3\r\n");
}

// ReType of a full 80-character line, accepted unchanged, keeps every character.
TEST(OpenCall, RetypeOfAFullLineAcceptedUnchangedLosesNothing) {
  ScratchDir dir;
  const std::string line = std::string(40, 'a') + " " + std::string(39, 'b');  // 80 characters
  dir.write("NOTE.TXT", line + "\r\n");
  // Enter takes the line back whole; its last word wraps to the next line, taken with Enter too.
  Session s = open_call({"NOTE.TXT", "-S1"}, {local_keys("\r"), local_keys("T"), local_keys("1\r"), local_keys("\r"),
                                              local_keys("\r"), local_keys("\r"), local_keys("S"), local_keys("\r"), local_keys("Q"),
                                              local_keys("Y")});
  EXPECT_EQ(s.run(), 0);
  std::string saved = dir.read("NOTE.TXT");
  EXPECT_EQ(std::count(saved.begin(), saved.end(), 'a'), 40) << saved;
  EXPECT_EQ(std::count(saved.begin(), saved.end(), 'b'), 39) << saved;
}

// What the BBS's files say (names, subjects, the text being answered) reaches the caller,
// the SysOp's screen and the saved files only as text: a planted escape sequence never does.
TEST(BbsFiles, NothingInThemReachesATerminalAsAControlSequence) {
  const std::string planted = "\x1b]0;pwn\x07\x1b[8m";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    std::vector<Step> script;
    std::vector<std::string> saved;  // files that must hold no control sequence afterwards
  } cases[] = {
      {"MSGINF fields",
       {{"MSGINF", "B" + planted + "ob\r\nAl" + planted + "ice\r\nSu" + planted + "bj\r\n1\r\nArea\r\nNO\r\n"},
        {"MSGTMP", "Hello " + planted + "there\r\n"}},
       {"MSGTMP", "-B38400"},
       {caller("\r"), caller(">"), caller("!"), caller("\r"), caller("S")},
       {"MSGTMP", "result.ed"}},
      {"EDITOR.INF fields",
       {{"EDITOR.INF", "Su" + planted + "bject\r\nAl" + planted + "ice\r\n1\r\nB" + planted + "ob\r\nBob\r\n10\r\n"},
        {"INPUT.MSG", ""}},
       {"INPUT.MSG", "-B38400"},
       {caller("Typed.\r"), caller("\r"), caller("!"), caller("\r"), caller("S")},
       {"INPUT.MSG", "result.ed"}},
      {"MSGTMP.HDR and the quote",
       {{"MSGTMP.HDR", "FROM Ev" + planted + "e\r\nSUBJ Hi" + planted + "\r\nUSER B" + planted + "ob\r\n"},
        {"MSGTMP", "Line " + planted + "one\rLine two\r"}},
       {"MSGTMP", "-B38400", "-G1"},
       {caller("\r"), caller(">"), caller("\r"), caller("!"), caller("\r"), caller("\r"), caller("S")},
       {"MSGTMP", "MSGTMP.HDR"}},
      {"the caller's name", {{"ONLINE.ORV", "B" + planted + "ob\r\n"}, {"MSGTMP", "Quoted.\r"}},
       {"MSGTMP", "-B38400"},
       {caller("Typed.\r"), caller("\r"), caller("!"), caller("\r"), caller("S")},
       {"MSGTMP"}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
    Session s;
    s.remote = true;
    s.args = c.args;
    s.script = c.script;
    EXPECT_EQ(s.run(), 0) << c.name;
    EXPECT_EQ(s.to_caller.find("\x1b]"), std::string::npos) << c.name;
    EXPECT_EQ(s.to_caller.find("\x1b[8m"), std::string::npos) << c.name;
    EXPECT_EQ(s.local.find("\x1b]"), std::string::npos) << c.name;
    EXPECT_EQ(s.local.find("\x1b[8m"), std::string::npos) << c.name;
    for (const std::string& name : c.saved) {
      const std::string bytes = dir.read(name);
      EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << c.name << ": " << name << " " << bytes;
      EXPECT_EQ(bytes.find('\x07'), std::string::npos) << c.name << ": " << name;
    }
  }
}

}  // namespace

namespace {

Session full_screen_paste_call(std::vector<std::string> args, std::vector<Step> script) {
  args.insert(args.end(), {"-B38400", "-G1", "-L24", "-W80", "-F1"});
  return remote_session(args, std::move(script));
}

std::string paste_of(const std::string& text) { return "\x1b[200~" + text + "\x1b[201~"; }

// A paste over 4 KB is text to its close, whatever it holds: a Synchronet-coloured one keeps
// its codes, asks nothing and loses nothing.
TEST(Paste, ALongPasteIsTextToItsClose) {
  ScratchDir dir;
  dir.write("MSGINF", "Bob Caller\r\nAlice Caller\r\nRe: Lunch\r\n42\r\nGeneral\r\nNO\r\n\r\nCP437\r\n");
  std::string text;
  for (int i = 0; i < 400; ++i) text += "\x01hline \x01yyellow ";  // 6.8 KB
  Session s = full_screen_paste_call({"MSGTMP"}, {caller(paste_of(text)), caller("\x1a")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(s.to_caller.find("Abort this message?"), std::string::npos);
  std::string saved = dir.read("MSGTMP");
  for (std::size_t at; (at = saved.find("\r\n")) != std::string::npos;) saved.replace(at, 2, at + 2 < saved.size() ? " " : "");
  EXPECT_EQ(saved, text);
}

// A 1 MB paste at the line limit: what fits goes in, the rest is left out once, with one
// notice and one bell, never a bell a byte.
TEST(Paste, WhatDoesNotFitIsLeftOutOnce) {
  ScratchDir dir;
  std::string text;
  while (text.size() < 1024 * 1024) text += "Another line of the paste that goes on and on.\r\n";
  Session s = full_screen_paste_call({"NOTE.TXT", "-S1", "-Z5"}, {caller(paste_of(text)), wait_ms(100), caller("\x1a"), caller("\r")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_LE(std::count(s.to_caller.begin(), s.to_caller.end(), '\a'), 1);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("The rest of the paste did not fit: it was left out."));
  EXPECT_EQ(dir.read("NOTE.TXT"), "Another line of the paste that goes on and on.\r\n"
                                  "Another line of the paste that goes on and on.\r\n"
                                  "Another line of the paste that goes on and on.\r\n"
                                  "Another line of the paste that goes on and on.\r\n"
                                  "Another line of the paste that goes on and on.\r\n");
}

// A paste at a question is its text up to the first line end: at Ctrl-F's "Find:" the word,
// the rest no answer (its "a" no replace-all); at a one-key question, at the menu and in a
// window, nothing. The terminal's paste mode stays on at the menu.
TEST(Paste, APasteAtAQuestionIsNeverAKey) {
  const struct {
    const char* name;
    std::vector<Step> keys;
    std::string saved;
  } cases[] = {
      {"at Find:", {caller("\x06"), caller(paste_of("the\r\nappropriate words")), caller("\r"), caller("\x1b"), wait_ms(600)},
       "the cat and the hat\r\n"},
      {"at Find:, then Enter searches it", {caller("\x06"), caller(paste_of("hat\r\nA")), caller("\r"), caller("r"), caller("bat\r")},
       "the cat and the bat\r\n"},
      {"at the menu", {caller("\x1b"), wait_ms(600), caller(paste_of("SQY")), caller("C")}, "the cat and the hat\r\n"},
      {"in the help window", {caller("\x0b"), caller(paste_of("x\x1a")), caller("\x1b"), wait_ms(600)}, "the cat and the hat\r\n"},
      {"at the match's one-key question", {caller("\x06"), caller("cat\r"), caller(paste_of("A")), caller("\x1b"), wait_ms(600)},
       "the cat and the hat\r\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("NOTE.TXT", "the cat and the hat\r\n");
    std::vector<Step> script = c.keys;
    script.insert(script.end(), {caller("\x1a"), caller("\r")});
    Session s = full_screen_paste_call({"NOTE.TXT", "-S1"}, script);
    EXPECT_EQ(s.run(), 0) << c.name;
    EXPECT_EQ(dir.read("NOTE.TXT"), c.saved) << c.name;
    // On once, off once: at the end of the call.
    EXPECT_EQ(s.to_caller.find("\x1b[?2004l"), s.to_caller.rfind("\x1b[?2004l")) << c.name;
    EXPECT_GT(s.to_caller.find("\x1b[?2004l"), s.to_caller.find("Enter filename")) << c.name;
  }
}

// In the line editor a paste's lines are lines of the message, empty ones too, and what it
// holds is text: an "S" or a Ctrl-Z in it is no command.
TEST(Paste, ALineEditorsPasteIsLinesOfText) {
  ScratchDir dir;
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1"},
                             {caller(paste_of("one\r\n\r\nS\r\nt\x1awo " + std::string(100, 'x') + "\r\n")), caller("\r"), caller("S"),
                              caller("\r"), caller("Q"), caller("Y")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "one\r\n\r\nS\r\ntwo\r\n" + std::string(73, 'x') + "\r\n" + std::string(27, 'x') + "\r\n");
}

}  // namespace
