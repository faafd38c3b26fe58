// How today's BBS packages hand a message over: the message file as a path, often in lower
// case, with its companion files beside it.
#include "support/test_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "base/call.h"
#include "base/text_ops.h"
#include "buffer/line_buffer.h"
#include "handover/quote_text.h"
#include "handover/door_files.h"
#include "handover/editor_info.h"
#include "support/door_log_capture.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "text/columns.h"
#include "text/quote_marks.h"

namespace {

// WWIV passes ".../temp/msgtmp" in lower case and looks for exactly that name afterwards.
TEST(MessagePath, AReplyInAFolderKeepsTheBbsSpellingAndFindsItsCompanions) {
  ScratchDir dir;
  mkdir("temp", 0755);
  dir.write("temp/msgtmp", "The message.\r");
  dir.write("temp/MSGTMP.HDR", "FROM Alice\r\nSUBJ Hello\r\n");
  dir.write("temp/online.orv", "Bob Caller");
  Session s;
  s.remote = true;
  s.args = {dir.path() + "/temp/msgtmp", "-B38400"};
  s.script = {caller("My reply.\r"), caller("\r"), caller("S")};
  EXPECT_EQ(s.run(), 0);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("Quotes in buffer"));
  EXPECT_EQ(call.settings.user_name.view(), "Bob Caller");  // the drop file beside the message file
  EXPECT_EQ(dir.read("temp/msgtmp"), "My reply.\r");
  EXPECT_EQ(dir.read("temp/MSGTMP.HDR"), "NEWTO Alice\r\nNEWSUBJ Hello\r\n");
  EXPECT_FALSE(dir.exists("temp/MSGTMP"));
}

TEST(MessagePath, ANewFileIsCreatedUnderExactlyTheNameGiven) {
  ScratchDir dir;
  mkdir("node1", 0755);
  Session s;
  s.remote = true;
  s.args = {"node1/input.msg", "-B38400", "-S1"};
  s.script = {caller("New text.\r"), caller("\r"), caller("S"), caller("\r"), caller("Q"), caller("Y")};
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("node1/input.msg"), "New text.\r\n");
  EXPECT_FALSE(dir.exists("node1/INPUT.MSG"));
}

// A restricted caller's statistics name the file, not the server's folders.
TEST(MessagePath, ARestrictedCallerSeesNoServerPath) {
  ScratchDir dir;
  mkdir("temp", 0755);
  dir.write("temp/msgtmp", "The message.\r");
  Session s;
  s.remote = true;
  s.args = {dir.path() + "/temp/msgtmp", "-B38400"};
  s.script = {caller("x\r"), caller("\r"), caller("!")};
  s.run();
  EXPECT_THAT(s.to_caller, testing::HasSubstr("Filename: MSGTMP\r\n"));
  EXPECT_THAT(s.to_caller, testing::Not(testing::HasSubstr(dir.path())));
}

}  // namespace

namespace {

const std::string WWIV_QUOTES =
    "Alice Caller #1 @0\r\nWed Dec 23 12:00:00 2026\r\n\x04" "0R: 1\r\n"
    "\x03" "1Hello there, this is the message being answered.\r\nA second \x03" "2line.\r\n";

// Synchronet, QuickBBS files: MSGINF of eight lines and QUOTES.TXT as plain text.
TEST(Handover, SynchronetMsginfQuotedSavedWithResultEd) {
  ScratchDir dir;
  dir.write("MSGINF", "Bob Caller\r\nAlice Caller\r\nRe: Lunch\r\n42\r\nGeneral\r\nNO\r\n\r\nCP437\r\n");
  dir.write("QUOTES.TXT", "Shall we have lunch on Friday?\r\n");
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B38400"};
  s.script = {caller("\r"), caller(">"), caller("C"), caller("Yes.\r"), caller("\r"), caller("S")};
  EXPECT_EQ(s.run(), 0);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("\r\nQuotes in buffer\r\n"));
  EXPECT_THAT(s.to_caller, testing::HasSubstr("001:  AC> Shall we have lunch on Friday?\r\n"));
  EXPECT_EQ(dir.read("MSGTMP"), " AC> Shall we have lunch on Friday?\r\nYes.\r\n");  // CR LF, no 8Dh
  EXPECT_EQ(dir.read("result.ed"), "0\nRe: Lunch\nScrivo 1.06\n");
  EXPECT_FALSE(dir.exists("MSGTMP.HDR"));
  EXPECT_EQ(call.settings.user_name.view(), "Bob Caller");
}

// WWIV, QuickBBS files: msginf, msgtmp pre-filled with the original, quotes.txt with its
// header, control lines and colour codes; the name passed in lower case.
TEST(Handover, WwivQuotesCleanedAndTheNameKept) {
  ScratchDir dir;
  dir.write("msginf", "Bob Caller\r\nAlice Caller #1 @0\r\nRe: Hello\r\n0\r\nGeneral\r\nNO\r\n");
  dir.write("msgtmp", "Hello there, this is the message being answered.\r\nA second line.\r\n");
  dir.write("quotes.txt", WWIV_QUOTES);
  Session s;
  s.remote = true;
  s.args = {"msgtmp", "-B38400"};
  s.script = {caller("\r"), caller(">"), caller("S")};
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("msgtmp"), " AC> Hello there, this is the message being answered.\r\n AC> A second line.\r\n");
  EXPECT_EQ(dir.read("result.ed"), "0\nRe: Hello\nScrivo 1.06\n");
}

// WWIV's EDITOR.INF (nine LF lines, no recipient) with input.msg; a quit removes the file.
TEST(Handover, WwivEditorInfQuitRemovesTheMessageFile) {
  ScratchDir dir;
  dir.write("editor.inf", "Re: Hello\nGeneral\n1\nBOB\nBob Caller\n10\n0\n1\n0\n");
  dir.write("input.msg", "");
  Session s;
  s.remote = true;
  s.args = {"input.msg", "-B38400"};
  s.script = {caller("Typed.\r"), caller("\r"), caller("Q"), caller("Y")};
  EXPECT_EQ(s.run(), 1);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("\r\nNo Quotes available\r\n"));
  EXPECT_FALSE(dir.exists("input.msg"));
  EXPECT_FALSE(dir.exists("result.ed"));
  EXPECT_EQ(call.settings.user_name.view(), "BOB");
}

// WWIV's EDITOR.INF names no recipient: a reply's "To:" is who wrote what it quotes.
TEST(Handover, WwivsReplyIsToTheQuotedAuthor) {
  ScratchDir dir;
  dir.write("editor.inf", "Re: Hello\nGeneral\n1\nBOB\nBob Caller\n10\n0\n1\n0\n");
  dir.write("input.msg", "");
  dir.write("quotes.txt", WWIV_QUOTES);
  Session s = remote_session({"input.msg", "-B38400", "-G1", "-F1", "-W80", "-L24"}, {caller("\x01"), caller("Y")});
  s.run();
  EXPECT_THAT(s.to_caller, testing::HasSubstr(" To: Alice Caller "));
}

// A quit in a reply or a hand-over never leaves the message file as it came, whatever -S:
// exit 0 would post the message being answered (or the old file) as the caller's text.
TEST(Handover, AQuitAbandonsTheMessageWhateverTheSecurity) {
  const struct {
    const char* name;
    const char* info_name;
    const char* info;
    const char* message;
    const char* security;
  } cases[] = {
      {"family reply, -S1", nullptr, nullptr, "MSGTMP", "-S1"},
      {"family reply", nullptr, nullptr, "MSGTMP", "-S0"},
      {"EDITOR.INF, -S1", "EDITOR.INF", "Subject\r\nAlice\r\n1\r\nBob\r\nBob Caller\r\n10\r\n", "INPUT.MSG", "-S1"},
      {"MSGINF, -S1", "MSGINF", "Bob\r\nAlice\r\nSubj\r\n1\r\nArea\r\nNO\r\n", "MSGTMP", "-S1"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    if (c.info_name) dir.write(c.info_name, c.info);
    dir.write(c.message, "The message being answered.\r");
    Session s = remote_session({c.message, "-B38400", c.security}, {caller("Typed.\r"), caller("\r"), caller("Q"), caller("Y")});
    EXPECT_EQ(s.run(), 1) << c.name;
    EXPECT_FALSE(dir.exists(c.message)) << c.name;
  }
}

// Neither package removes the other kind's info file after a call. The message file's name
// says which is this call's; result.ed goes beside the info file that was read. The folders
// are laid out as the packages lay them out.
TEST(Handover, AStaleInfoFileOfTheOtherKindIsNeverRead) {
  {  // WWIV's temp folder after a QuickBBS-style call, now a WWIV-style one
    ScratchDir dir;
    dir.write("msginf", "Bob Caller\r\nOld Recipient\r\nOld subject\r\n0\r\nGeneral\r\nNO\r\n");
    dir.write("editor.inf", "New subject\r\nGeneral\r\n1\r\nBob Caller\r\nBob Caller\r\n10\r\n0\r\n1\r\n0\r\n");
    dir.write("input.msg", "");
    Session s = remote_session({"input.msg", "-B38400"}, {caller("Text.\r"), caller("\r"), caller("S")});
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(call.header.subject.view(), "New subject");
    EXPECT_EQ(dir.read("result.ed"), "0\nNew subject\nScrivo 1.06\n");
  }
  {  // Synchronet's node folder: a stale MSGINF saying UTF-8, this call's EDITOR.INF, the
     // message in temp/ and RESULT.ED read from the node folder
    ScratchDir dir;
    dir.write("MSGINF", "Bob Caller\r\nOld Recipient\r\nOld subject\r\n1\r\nGeneral\r\nNO\r\n\r\nUTF-8\r\n");
    dir.write("EDITOR.INF", "New subject\r\nAlice Caller\r\n2\r\nBob Caller\r\nBob Caller\r\n50\r\n");
    mkdir("temp", 0700);
    dir.write("temp/INPUT.MSG", "");
    Session s = remote_session({dir.path() + "/temp/INPUT.MSG", "-B38400"}, {caller("Caf\x82.\r"), caller("\r"), caller("S")});
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(dir.read("temp/INPUT.MSG"), "Caf\x82.\r\n");  // the caller's accent kept, in code page 437
    EXPECT_EQ(dir.read("result.ed"), "0\nNew subject\nScrivo 1.06\n");
    EXPECT_FALSE(dir.exists("temp/result.ed"));
  }
  {  // another name: the newer file is read, and the log says which
    ScratchDir dir;
    dir.write("EDITOR.INF", "Older\r\nAlice\r\n2\r\nBob\r\nBob\r\n50\r\n");
    dir.write("MSGINF", "Bob\r\nAlice\r\nNewer\r\n1\r\nGeneral\r\nNO\r\n");
    const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, "EDITOR.INF", old_times, 0);
    dir.write("REPLY.TXT", "");
    DoorLogCapture log(dir);
    Session s = remote_session({"REPLY.TXT", "-B38400"}, {caller("Text.\r"), caller("\r"), caller("S")});
    const int code = s.run();
    log.stop();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(call.header.subject.view(), "Newer");
    EXPECT_THAT(log.text(), testing::HasSubstr("the newer, MSGINF, was read"));
  }
}

// WWIV's quotes.txt begins with the author and the date, whatever they look like: skipped
// whenever the files are WWIV's, the author giving the initials.
TEST(Handover, WwivsQuoteHeaderIsNeverQuoted) {
  ScratchDir dir;
  dir.write("editor.inf", "Re: Hello\r\nGeneral\r\n1\r\nBob Caller\r\nBob Caller\r\n10\r\n3\r\n1\r\n0\r\n");
  dir.write("quotes.txt", "Zoe Writer\r\nThu Dec 24 10:00:00 2026\r\nThe text being answered.\r\n");
  dir.write("input.msg", "");
  Session s = remote_session({"input.msg", "-B38400"}, {caller("\r"), caller(">"), caller("S")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("input.msg"), " ZW> The text being answered.\r\n");
}

// Quoting nobody in particular: a message to All, or a caller answering himself.
TEST(Handover, QuoteInitialsOnlyForSomeoneElse) {
  const struct {
    const char* to;
    const char* prefix;
  } cases[] = {{"Alice Caller", " AC> "}, {"All", " > "}, {"Bob Caller", " > "}, {"", " > "}};
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("MSGINF", std::string("Bob Caller\r\n") + c.to + "\r\nSubj\r\n1\r\nGeneral\r\nNO\r\n\r\nCP437\r\n");
    dir.write("QUOTES.TXT", "Quoted.\r\n");
    Session s = remote_session({"MSGTMP", "-B38400"}, {caller("\r"), caller(">"), caller("S")});
    EXPECT_EQ(s.run(), 0) << c.to;
    EXPECT_EQ(dir.read("MSGTMP"), std::string(c.prefix) + "Quoted.\r\n") << c.to;
  }
}

// A caller lost in a hand-over: the message file goes, so no half message is posted.
TEST(Handover, ALostCallerRemovesTheMessageFile) {
  ScratchDir dir;
  dir.write("EDITOR.INF", "Subject\r\nAlice\r\n1\r\nBob\r\nBob Caller\r\n10\r\n");
  dir.write("INPUT.MSG", "old");
  Session s;
  s.remote = true;
  s.args = {"INPUT.MSG", "-B38400"};
  s.script = {caller("half a li")};
  EXPECT_EQ(s.run(), 2);
  EXPECT_FALSE(dir.exists("INPUT.MSG"));
}

// A save always leaves a modification time later, in whole seconds, than the file had.
TEST(Handover, ASaveMovesTheModificationTimeOnByAWholeSecond) {
  ScratchDir dir;
  dir.write("msginf", "Bob\r\nAlice\r\nSubj\r\n1\r\nArea\r\nNO\r\n");
  dir.write("msgtmp", "");
  struct stat before{};
  stat("msgtmp", &before);
  Session s;
  s.remote = true;
  s.args = {"msgtmp", "-B38400"};
  s.script = {caller("Quick.\r"), caller("\r"), caller("S")};
  EXPECT_EQ(s.run(), 0);
  struct stat after{};
  stat("msgtmp", &after);
  EXPECT_GT(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

// Editor-info files that are empty, binary, huge or not files at all give what they can and
// never stop the call.
TEST(Handover, BadInfoFilesFallBack) {
  const std::string binary(3000, '\xff');
  const std::string huge(200000, 'x');
  for (const std::string& content : {std::string(), binary, huge, std::string("only one line")}) {
    ScratchDir dir;
    dir.write("MSGINF", content);
    Session s = remote_session({"MSGTMP", "-B38400"}, {caller("Text.\r"), caller("\r"), caller("S")});
    EXPECT_EQ(s.run(), 0) << content.size();
    EXPECT_EQ(dir.read("MSGTMP"), "Text.\r\n") << content.size();
  }
  ScratchDir dir;
  ASSERT_EQ(mkfifo("MSGINF", 0600), 0);  // a FIFO is no file: the family's own interface
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B38400"};
  s.script = {caller("Text.\r"), caller("\r"), caller("S")};
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "Text.\r");
}

TEST(QuoteText, PrefixesAndCleaning) {
  EXPECT_EQ(quote_prefix("Alice Caller #1 @0"), " AC> ");
  EXPECT_EQ(quote_prefix("sysop"), " S> ");
  EXPECT_EQ(quote_prefix(""), " > ");
  std::string author;
  const auto lines = clean_quotes(WWIV_QUOTES, true, author);
  EXPECT_EQ(author, "Alice Caller");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "A second line.");
  const std::string long_line = std::string(50, 'a') + " " + std::string(40, 'b');
  EXPECT_EQ(prefixed_quote({long_line}, " > "), " > " + std::string(50, 'a') + "\r\n > " + std::string(40, 'b') + "\r\n");
  const EditorInfo wwiv = parse_editor_inf("T\nA\n1\nALIAS\nReal\n10\n0\n1\n0\n");
  EXPECT_EQ(wwiv.from, "ALIAS");
  EXPECT_EQ(wwiv.to, "");
  EXPECT_EQ(wwiv.subject, "T");
  const EditorInfo sbbs = parse_editor_inf("Subj\r\nTo Whom\r\n1\r\nFrom Me\r\nReal\r\n10\r\n");
  EXPECT_EQ(sbbs.to, "To Whom");
  EXPECT_EQ(sbbs.from, "From Me");
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every line of a quote is cut into pieces of at least a character (or a byte that is none),
// within a buffer line behind its prefix, and nothing but the spaces it is cut at is lost:
// text that is not UTF-8, clusters wider than a line and the fuzzer's finds alike.
TEST(QuoteText, EveryLineEndsInPiecesThatFit) {
  const std::string zwj_chain = [] {
    std::string s = "\xf0\x9f\x91\xa8";
    for (int i = 0; i < 60; ++i) s += "\xe2\x80\x8d\xf0\x9f\x91\xa9";  // 121 columns, one cluster
    return s;
  }();
  std::string marks = "e";
  for (int i = 0; i < 400; ++i) marks += "\xcc\x81";  // 801 bytes, one column
  std::string hearts;  // a heart code before each letter beyond ASCII, its code a letter too
  for (int i = 0; i < 300; ++i) hearts += "\x03\xc3\xa9\xc3\xa9";
  const std::string corpus = std::string(SCRIVO_SOURCE_DIR) + "/fuzz/corpus/header/";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"stray continuation bytes", std::string(300, '\x95')},
      {"a lead byte at every place", std::string(500, '\xe2')},
      {"a cluster of 121 columns", zwj_chain},
      {"a letter with 400 marks", marks},
      {"a heart code before each letter", hearts},
      {"the fuzzer's find", file_text(corpus + "hang-stray-continuations-1.bin")},
      {"the fuzzer's find as found", file_text(corpus + "hang-stray-continuations-2.bin")},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.text.empty()) << c.name;
    std::string author;
    const std::vector<std::string> lines = clean_quotes(c.text, false, author);
    const std::string quote = prefixed_quote(lines, " > ");
    std::string kept, given;
    for (const std::string& line : lines)
      for (const char ch : line) if (ch != ' ') given += ch;
    for (const std::string& line : text_lines(quote)) {
      ASSERT_EQ(line.compare(0, 3, " > "), 0) << c.name;
      EXPECT_LE(text_columns(line), MAX_LINE_TEXT + 3) << c.name;
      EXPECT_LE(line.size(), MAX_LINE_BYTES + 3) << c.name;
      for (const char ch : line.substr(3)) if (ch != ' ') kept += ch;
    }
    EXPECT_EQ(kept, given) << c.name;
  }
}

}  // namespace

namespace {

std::string lines_of_text(std::vector<std::string> lines, const char* end) {
  std::string s;
  for (const auto& l : lines) s += l + end;
  return s;
}

TEST(DoorFiles, ParsedAsEachPackageWritesThem) {
  const DoorInfo d32 = parse_door32_sys(lines_of_text(
      {"2", "5", "38400", "Synchronet 3.20", "12", "Robert Caller", "Bob", "50", "45", "1", "3"}, "\r\n"));
  EXPECT_TRUE(d32.found);
  EXPECT_EQ(d32.name, "Bob");
  EXPECT_EQ(d32.minutes, 45);
  EXPECT_EQ(d32.ansi, 1);
  EXPECT_EQ(d32.node, 3);  // line 11
  // WWIV writes seconds where minutes belong; ENiGMA always 546.
  EXPECT_EQ(parse_door32_sys(lines_of_text({"2", "5", "38400", "WWIV 5.9", "1", "R", "", "10", "2700", "1", "1"}, "\n"))
                .minutes, 45);
  EXPECT_EQ(parse_door32_sys(lines_of_text({"2", "5", "0", "ENiGMA 1/2 v0.0.13", "1", "R", "A", "10", "546", "1", "1"},
                                           "\n")).minutes, -1);
  EXPECT_EQ(parse_door32_sys(lines_of_text({"2", "5", "0", "X", "1", "Real Name", "", "10", "5", "0", "1"}, "\n")).name,
            "Real Name");

  std::vector<std::string> door(36, "");
  door[0] = "COM1:", door[1] = "38400", door[3] = "2", door[9] = "Robert Caller", door[17] = "1500",
  door[18] = "25", door[19] = "GR", door[20] = "30", door[35] = "Bob";
  const DoorInfo ds = parse_door_sys(lines_of_text(door, "\r\n"));
  EXPECT_TRUE(ds.found);
  EXPECT_EQ(ds.name, "Bob");
  EXPECT_EQ(ds.minutes, 25);
  EXPECT_EQ(ds.ansi, 1);
  EXPECT_EQ(ds.screen_length, 30);
  EXPECT_EQ(ds.node, 2);  // line 4

  const DoorInfo di = parse_dorinfo_def(lines_of_text(
      {"My BBS", "SYSOP", "NAME", "COM1", "38400 BAUD,N,8,1", "0", "ROBERT", "CALLER", "Town", "1", "50", "33"}, "\n"));
  EXPECT_TRUE(di.found);
  EXPECT_EQ(di.name, "ROBERT CALLER");
  EXPECT_EQ(di.ansi, 1);
  EXPECT_EQ(di.minutes, 33);

  for (const std::string& bad : {std::string(), std::string(5000, '\xff'), std::string("COM1:\n1\n")}) {
    EXPECT_FALSE(parse_door32_sys(bad).found && parse_door32_sys(bad).minutes > 100000);
    EXPECT_FALSE(parse_door_sys(bad).found);
    EXPECT_FALSE(parse_dorinfo_def(bad).found);
  }
}

// A drop file fills in what the command line left unsaid; a switch given always wins.
TEST(DoorFiles, FillInWhatTheCommandLineLeftUnsaid) {
  ScratchDir dir;
  dir.write("door32.sys", lines_of_text({"2", "5", "38400", "Mystic 1.12", "1", "Robert Caller", "Bob", "10", "3",
                                         "1", "1"}, "\r\n"));
  Session s;
  s.remote = true;
  s.args = {"NOTE.TXT", "-B38400", "-S1", "-G0"};
  s.script = {caller("x\r"), caller("\r"), caller("!")};
  s.run();
  EXPECT_EQ(call.settings.user_name.view(), "Bob");
  EXPECT_EQ(call.settings.graphics, 0);  // -G0 was given
  EXPECT_THAT(s.to_caller, testing::HasSubstr("3 minutes left."));  // from the file: no -T
}

// Which node a call is: -N, then the drop file, then Synchronet's SBBSNNUM, then a -C port
// number; nothing said is 0, never a number another call may have too.
TEST(DoorFiles, TheNodeNumberComesFromWhateverSays) {
  const struct {
    const char* name;
    int32_t switch_node;
    int door_node;
    const char* sbbs;  // nullptr: not set
    uint8_t port;
    int node;
  } cases[] = {
      {"nothing", 0, -1, nullptr, 0, 0},
      {"-N", 12, 4, "5", 2, 12},
      {"the drop file", 0, 4, "5", 2, 4},
      {"SBBSNNUM", 0, -1, "5", 2, 5},
      {"SBBSNNUM that is no number", 0, -1, "5x", 0, 0},
      {"the port", 0, -1, nullptr, 2, 2},
  };
  for (const auto& c : cases) {
    call.settings = SessionSettings{};
    call.settings.node = c.switch_node;
    call.settings.comm_port = c.port;
    if (c.sbbs) setenv("SBBSNNUM", c.sbbs, 1);
    else unsetenv("SBBSNNUM");
    DoorInfo door;
    door.node = c.door_node;
    EXPECT_EQ(node_number(door), c.node) << c.name;
  }
  unsetenv("SBBSNNUM");
  call.settings = SessionSettings{};
}

}  // namespace

// The quote marks a line begins with: initials and '>' with the space after them, one after
// another; a '>' inside a word, or after a sign, is text.
TEST(QuoteMarks, WhatALineBeginsWith) {
  const struct {
    const char* text;
    std::size_t marks;
  } cases[] = {
      {" AB> text", 5}, {"AB> CD> text", 8}, {">> text", 3}, {" > > text", 5}, {" AB>", 4},
      {"a>b text", 0},  {"-> text", 0},      {"plain", 0},   {"ABCD> four initials", 0}, {"     > five spaces", 0},
      {" ABC> three initials", 6}, {"ABC> CD> text", 9}, {"    > four spaces", 6},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_marks_length(c.text), c.marks) << c.text;
  EXPECT_EQ(wrapping_marks_length(" AB> CD> text", 20), 9u);
  EXPECT_EQ(wrapping_marks_length(" AB> CD> text", 17), 0u);  // they would take more than half the line
}

// A line quoted before keeps its marks behind the new quote's on every piece it is cut into,
// and the text behind them is all there.
TEST(QuoteText, NestedMarksGoOnEveryPiece) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
  words.pop_back();
  const struct {
    const char* name;
    std::string line;
    std::string marks;  // what every piece begins with
  } cases[] = {
      {"plain text", words, " AB> "},
      {"quoted once", "CD> " + words, " AB> CD> "},
      {"quoted once, as Synchronet writes it", " CD> " + words, " AB> CD> "},
      {"quoted twice", "CD> EF> " + words, " AB> CD> EF> "},
      {"bare marks", ">> " + words, " AB> >> "},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> pieces = text_lines(prefixed_quote({c.line}, " AB> "));
    ASSERT_GT(pieces.size(), 2u) << c.name;
    std::string body;
    for (const std::string& piece : pieces) {
      ASSERT_EQ(piece.compare(0, c.marks.size(), c.marks), 0) << c.name << ": " << piece;
      EXPECT_LE(text_columns(piece), MAX_LINE_TEXT) << c.name;
      body += (body.empty() ? "" : " ") + piece.substr(c.marks.size());
    }
    EXPECT_EQ(body, words) << c.name;
  }
}
