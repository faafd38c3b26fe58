// Whole remote calls on a socketpair: what the caller gets at start-up, the time limit,
// carrier loss, the driver's absence, and the SysOp keys that no caller byte can reach.
#include "support/test_text.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/link_address.h"
#include "shell/settings.h"
#include "support/door_log_capture.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

const std::string RULER = "\r\n    [----+----1----+----2----+----3----+----4----+----5----+----6----+----7--";
const std::string GREETING =
    "Orvel Text Editor (Scrivo) v1.06\r\nWords will wrap at end of lines\r\n[Enter] on a blank line for options\r\n";

TEST(RemoteStartUp, ReplyModeGreetingAndQuotes) {
  ScratchDir dir;
  dir.write("MSGTMP", "Quoted text\r");
  dir.write("MSGTMP.HDR", "FROM Jane\r\n");
  Session s;
  s.remote = true;
  s.args = {"msgtmp", "-B38400"};
  EXPECT_EQ(s.run(), 2);  // the caller hangs up at the first prompt
  EXPECT_EQ(s.to_caller, "\x0c" + GREETING + "\r\nQuotes in buffer\r\n" + RULER + "]\r\n001: ");
  EXPECT_FALSE(dir.exists("MSGTMP"));
  EXPECT_FALSE(dir.exists("MSGTMP.HDR"));
  EXPECT_THAT(s.local, testing::HasSubstr("\n\x1b[KLost carrier..."));
  EXPECT_THAT(s.local, testing::HasSubstr("Scrivo down...\n"));
}

TEST(RemoteStartUp, ColoursWithGraphicsAndNoQuotes) {
  ScratchDir dir;
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B38400", "-G1"};
  s.run();
  EXPECT_EQ(s.to_caller, "\x1b[0m\x1b[2J\x1b[0;1;37m" + GREETING + "\x1b[0;1;32m\r\nNo Quotes available\r\n" +
                             "\x1b[0;1;37m" + RULER + "]\x1b[0;1;32m\x1b[0;2;32m\r\n001: \x1b[0;1;32m");
}

// A reply with nothing typed when the time is up is aborted: exit 0 would post MSGTMP, the
// message being answered, as this caller's reply.
TEST(RemoteStartUp, NoTimeLeftLogsOffAtOnce) {
  ScratchDir dir;
  dir.write("MSGTMP", "the message answered\r");
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B38400", "-T0"};
  EXPECT_EQ(s.run(), 1);
  EXPECT_FALSE(dir.exists("MSGTMP"));
  EXPECT_EQ(s.to_caller, "\r\nSorry, time to logoff...\r\n");
  EXPECT_THAT(s.local, testing::HasSubstr("\x1b[0m\x1b[2JScrivo down...\n"));
}

// What is no caller's line is refused with exit 3, not read as keys and written over nor
// taken for a caller who hung up; a door's log (standard error as a file) says why.
TEST(RemoteStartUp, WhatIsNoLineIsRefusedAndTheLogSaysWhy) {
  ScratchDir dir;
  dir.write("keys.txt", "S\r");
  const int fd = open("keys.txt", O_RDWR | O_CLOEXEC);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/l.sock", dir.path().c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  const struct {
    std::string link;
    const char* why;
  } cases[] = {
      {dir.path() + "/keys.txt", "is a file"},
      {"fd:" + std::to_string(fd), "is a file"},
      {dir.path(), "Is a directory"},
      {"fd:" + std::to_string(listener), "is a listening socket"},
      {"fd:999", "descriptor 999 is not open"},
      {dir.path() + "/missing", "cannot open"},
  };
  for (const auto& c : cases) {
    setenv("SCRIVO_COM1", c.link.c_str(), 1);
    DoorLogCapture log(dir);
    Session s;
    s.args = {"MSGTMP", "-B2400"};
    const int code = s.run();
    log.stop();
    EXPECT_EQ(code, 3) << c.link;
    EXPECT_THAT(s.local, testing::HasSubstr("\nFossil not responding...RTFM.")) << c.link;
    EXPECT_THAT(log.text(), testing::HasSubstr("the caller's line cannot be used: ")) << c.link;
    EXPECT_THAT(log.text(), testing::HasSubstr(c.why)) << c.link;
  }
  unsetenv("SCRIVO_COM1");
  close(fd);
  close(listener);
  EXPECT_EQ(dir.read("keys.txt"), "S\r");
}

TEST(RemoteStartUp, PortThatCannotBeOpened) {
  ScratchDir dir;
  setenv("SCRIVO_COM2", "/nonexistent/tty", 1);
  Session s;
  s.args = {"MSGTMP", "-B2400", "-C1"};
  EXPECT_EQ(s.run(), 3);
  unsetenv("SCRIVO_COM2");
  EXPECT_EQ(s.local.substr(s.local.size() - 30), "\nFossil not responding...RTFM.");
  EXPECT_THAT(s.local, testing::Not(testing::HasSubstr("Scrivo down")));  // no clean-up before it was registered
}

}  // namespace

namespace {

TEST(TimeWatchdog, WarnsOnceRearmsAfterMoreTimeAndWarnsAgain) {
  ScratchDir dir;
  Session s;
  s.remote = true;
  s.args = {"NOTE.TXT", "-B38400", "-T3"};
  s.script = {wait_seconds(61),                          // 119 seconds left: the warning
              wait_seconds(10),                          // still below: no second warning
              local_keys("\x1b[A\x1b[A"),                // the SysOp adds two minutes: re-armed
              wait_seconds(120),                         // below two minutes again
              caller("hi\r"), caller("\r"), caller("Q"), caller("Y")};
  EXPECT_EQ(s.run(), 1);
  EXPECT_EQ(occurrences(s.to_caller, "\r\nWARNING: 1 minutes remaining for this call.\r\n     "), 2);
}

// The caller's column after the warning is the local screen's, also when that screen is not
// there (no console: plain text on its last row is followed only when the cursor is asked
// for): after thirty lines, on "031: " and a UTF-8 caller's "é", it puts back six columns.
TEST(TimeWatchdog, PutsTheCallerBackInHisColumnWithNoConsole) {
  ScratchDir dir;
  Session s;
  s.remote = true;
  s.no_console = true;
  s.args = {"NOTE.TXT", "-B38400", "-T3", "-U1"};
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "caf\xc3\xa9 line " + std::to_string(i) + "\r";
  s.script = {caller(lines), caller("\xc3\xa9"), wait_seconds(61), caller("\r"), caller("\r"), caller("Q"), caller("Y")};
  EXPECT_EQ(s.run(), 1);
  EXPECT_EQ(occurrences(s.to_caller, "031: \xc3\xa9\r\nWARNING: 1 minutes remaining for this call.\r\n      \r\n032: "), 1);
}

// At the time limit (and the SysOp's Alt-X, which ends a reply as it does) a reply is saved
// with what was typed, the line being typed included, at its place: appended, or in front of
// the line it was being inserted before.
TEST(TimeWatchdog, TheTimeLimitSavesTheHalfTypedLineToo) {
  const struct {
    const char* name;
    std::vector<Step> script;
    const char* saved;
  } cases[] = {
      {"appended", {caller("A whole line.\r"), caller("and half a"), wait_seconds(125)}, "A whole line.\rand half a\r"},
      {"inserted", {caller("Last.\r"), caller("\r"), caller("I"), caller("1\r"), caller("First"), wait_seconds(125)},
       "First\rLast.\r"},
      {"the SysOp's Alt-X", {caller("A whole line.\r"), caller("and half a"), local_keys("\x1bx")},
       "A whole line.\rand half a\r"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("MSGTMP", "The message answered.\r");
    Session s;
    s.remote = true;
    s.args = {"MSGTMP", "-B38400", "-T2"};
    s.script = c.script;
    EXPECT_EQ(s.run(), 0) << c.name;
    EXPECT_EQ(dir.read("MSGTMP"), c.saved) << c.name;
  }
}

// Under a minute left is still time left: never "0 minutes".
TEST(TimeWatchdog, UnderAMinuteLeftIsNeverZeroMinutes) {
  ScratchDir dir;
  Session s = remote_session({"NOTE.TXT", "-B38400", "-T30s"}, {caller("\r")});
  s.run();
  EXPECT_THAT(s.to_caller, testing::HasSubstr("WARNING: 1 minutes remaining for this call."));
  EXPECT_THAT(s.to_caller, testing::HasSubstr("\r\n1 minutes left."));
  EXPECT_THAT(s.to_caller, testing::Not(testing::HasSubstr(" 0 minutes")));
}

// An idle prompt sleeps until something is due: at most one wake-up a minute (the status
// row's minute), and the idle limit still ends the call at 241 s.
TEST(TimeWatchdog, AnIdlePromptWakesAtMostOnceAMinute) {
  ScratchDir dir;
  Session s;
  s.remote = true;
  s.args = {"NOTE.TXT", "-B38400", "-T60"};
  s.script = {caller("x"), wait_seconds(600)};
  EXPECT_EQ(s.run(), 2);
  EXPECT_THAT(s.local, testing::HasSubstr("User time-out"));
  EXPECT_LE(s.waits, 12);  // start-up, the key, then four minutes of sleep in minute steps
  EXPECT_EQ(s.end_ms / 1000, 241);
}

TEST(TimeWatchdog, DownArrowTakesTheLastMinuteAway) {
  ScratchDir dir;
  Session s;
  s.remote = true;
  s.args = {"NOTE.TXT", "-B38400", "-T2"};
  s.script = {wait_seconds(70), local_keys("\x1b[B"), wait_seconds(5)};
  EXPECT_EQ(s.run(), 0);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("\r\nSorry, time to logoff...\r\n"));
  EXPECT_THAT(s.local, testing::Not(testing::HasSubstr("Lost carrier")));
}

// In a reply, what was typed when the time ran out is saved as the reply.
TEST(TimeWatchdog, TheTimeLimitSavesWhatWasTypedAsTheReply) {
  ScratchDir dir;
  dir.write("MSGTMP", "the message answered\r");
  dir.write("MSGTMP.HDR", "FROM Jane\r\nSUBJ Lunch\r\n");
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B38400", "-T1"};
  s.script = {caller("My answer.\r"), wait_seconds(61)};
  EXPECT_EQ(s.run(), 0);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("\r\nSorry, time to logoff...\r\n"));
  EXPECT_EQ(dir.read("MSGTMP"), "My answer.\r");
  EXPECT_EQ(dir.read("MSGTMP.HDR"), "NEWTO Jane\r\nNEWSUBJ Lunch\r\n");
}

TEST(CarrierWatchdog, LossAtAnyWaitEndsWithCode2AndRemovesTheReplyFiles) {
  struct {
    const char* name;
    std::vector<Step> script;
  } cases[] = {
      {"FirstPrompt", {}},
      {"MidLine", {caller("half a li")}},
      {"Menu", {caller("line\r"), caller("\r")}},
      {"MorePrompt", {caller("line\r"), caller("\r"), caller(">")}},
      {"ArrowSequence", {caller("\x1b")}},
  };
  for (auto& c : cases) {
    ScratchDir dir;
    std::string quotes;
    for (int i = 0; i < 40; ++i) quotes += "quoted line\r";
    dir.write("MSGTMP", quotes);
    dir.write("MSGTMP.HDR", "FROM A\r\n");
    Session s;
    s.remote = true;
    s.args = {"MSGTMP", "-B38400"};
    s.script = c.script;
    EXPECT_EQ(s.run(), 2) << c.name;
    EXPECT_FALSE(dir.exists("MSGTMP")) << c.name;
    EXPECT_FALSE(dir.exists("MSGTMP.HDR")) << c.name;
    EXPECT_THAT(s.local, testing::HasSubstr("\n\x1b[KLost carrier...\x1b[0m\x1b[2JScrivo down...\n")) << c.name;
  }
}

TEST(CarrierWatchdog, PlainFileSurvivesALostCarrier) {
  ScratchDir dir;
  dir.write("MSGTMP.TXT.KEEP", "x");
  dir.write("NOTE.TXT", "kept\r\n");
  Session s;
  s.remote = true;
  s.args = {"NOTE.TXT", "-B38400"};
  EXPECT_EQ(s.run(), 2);
  EXPECT_EQ(dir.read("NOTE.TXT"), "kept\r\n");
}

// Every sequence the SysOp's keyboard decoder knows, sent by the caller at the menu: none may
// hang up, quit, chat, shell, change the time or report memory.
TEST(SysopKeys, NoCallerBytesReachAnAction) {
  const char* sequences[] = {"\x1bh", "\x1bH", "\x1bx", "\x1bX", "\x1b" "c", "\x1bj", "\x1bJ", "\x1b[A", "\x1b[B",
                             "\x1b[6~", "\x1b[5~", "\x1bOA", "\x1bOB", "\x1b[1;5C", "\x1b[H", "\x1b[F", "\x1b[2~",
                             "\x1b[3~", "\x1b[[A", "\x1bOP", "\x1b[1A", "\x1b[1B", "\x00\x23", "\x00\x2d", "\x00\x2e",
                             "\x00\x24", "\x00\x48", "\x00\x51", "\x1b\x1b"};
  for (const char* seq : sequences) {
    ScratchDir dir;
    Session s;
    s.remote = true;
    s.args = {"NOTE.TXT", "-B38400", "-T10"};
    const std::string bytes = (seq[0] == 0) ? std::string(seq, 2) : std::string(seq);
    s.script = {caller("x\r"), caller("\r"), caller(bytes), wait_seconds(1)};
    EXPECT_EQ(s.run(), 2) << testing::PrintToString(bytes);  // ended by the hang-up only
    EXPECT_THAT(s.to_caller, testing::Not(testing::HasSubstr("\x04"))) << testing::PrintToString(bytes);
    EXPECT_THAT(s.to_caller, testing::Not(testing::HasSubstr("Chat mode")));
    EXPECT_THAT(s.to_caller, testing::Not(testing::HasSubstr("jumped to DOS")));
    EXPECT_EQ(call.settings.end_time, SimClock::START + 600) << testing::PrintToString(bytes);
  }
}

TEST(SysopKeys, HangUpAndForcedQuit) {
  ScratchDir dir;
  dir.write("MSGTMP", "q\r");
  {
    Session s;
    s.remote = true;
    s.args = {"MSGTMP", "-B38400"};
    s.script = {local_keys("\x1bh")};
    EXPECT_EQ(s.run(), 3);
    EXPECT_TRUE(dir.exists("MSGTMP"));
  }
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B38400"};
  s.script = {caller("text\r"), local_keys("\x1bx")};
  EXPECT_EQ(s.run(), 0);  // restricted reply call, no question, nothing deleted
  EXPECT_TRUE(dir.exists("MSGTMP"));
  EXPECT_THAT(s.local, testing::HasSubstr("Scrivo down..."));
}

TEST(SysopKeys, EditingKeysAndMemoryReport) {
  ScratchDir dir;
  Session s;
  s.args = {"NOTE.TXT"};
  // Left arrow, then Home and Del work as the template keys; PgDn reports memory.
  s.script = {local_keys("abc\x1b[D\x1b[D"), local_keys("\x1b[6~"), local_keys("\r\r"), local_keys("Q"), local_keys("Y")};
  EXPECT_EQ(s.run(), 1);
  EXPECT_THAT(s.local, testing::HasSubstr("\n\x04"));
  EXPECT_THAT(s.local, testing::HasSubstr(" bytes free.\n"));
}

}  // namespace

namespace {

// The link's addresses, as SCRIVO_COM<n> or -C gives them.
TEST(LinkAddressForms, ParsedOrRefused) {
  struct {
    const char* value;
    bool ok;
    LinkAddress::Kind kind;
    bool telnet;
    const char* path;
    int fd;
    const char* port;
  } cases[] = {
      {"/dev/ttyS1", true, LinkAddress::PATH, false, "/dev/ttyS1", -1, ""},
      {"fd:7", true, LinkAddress::FD, false, "", 7, ""},
      {"telnet:fd:7", true, LinkAddress::FD, true, "", 7, ""},
      {"stdio", true, LinkAddress::STDIO, false, "", -1, ""},
      {"telnet:stdio", true, LinkAddress::STDIO, true, "", -1, ""},
      {"tcp:127.0.0.1:2300", true, LinkAddress::TCP, false, "127.0.0.1", -1, "2300"},
      {"telnet:tcp:localhost:23", true, LinkAddress::TCP, true, "localhost", -1, "23"},
      {"tcp:[::1]:2300", true, LinkAddress::TCP, false, "::1", -1, "2300"},
      {"tcp:127.0.0.1", false, LinkAddress::TCP, false, "", -1, ""},
      {"tcp::2300", false, LinkAddress::TCP, false, "", -1, ""},
      {"fd:", false, LinkAddress::FD, false, "", -1, ""},
      {"fd:x", false, LinkAddress::FD, false, "", -1, ""},
      {"", false, LinkAddress::PATH, false, "", -1, ""},
  };
  for (const auto& c : cases) {
    LinkAddress a;
    EXPECT_EQ(parse_link_address(c.value, a), c.ok) << c.value;
    if (!c.ok) continue;
    EXPECT_EQ(a.kind, c.kind) << c.value;
    EXPECT_EQ(a.telnet, c.telnet) << c.value;
    EXPECT_EQ(a.path, c.path) << c.value;
    EXPECT_EQ(a.fd, c.fd) << c.value;
    EXPECT_EQ(a.port, c.port) << c.value;
  }
  EXPECT_TRUE(is_port_number("1"));
  EXPECT_TRUE(is_port_number(""));
  EXPECT_FALSE(is_port_number("fd:3"));
}

}  // namespace

namespace {

// Every way the caller's window is learned holds the width to 32..80 columns and the length
// to 255 rows: the client's report (NAWS) and, on the full screen, the terminal's answer to
// where the cursor went.
TEST(WindowBounds, AWindowIsTakenAs32To80Wide) {
  const auto naws = [](int cols, int rows) {
    return std::string("\xff\xfa\x1f", 3) + static_cast<char>(cols >> 8) + static_cast<char>(cols & 0xFF) +
           static_cast<char>(rows >> 8) + static_cast<char>(rows & 0xFF) + "\xff\xf0";
  };
  const struct {
    const char* name;
    bool full_screen;
    std::string report;
    int width;
    int length;
  } cases[] = {
      {"a 25-column client", false, naws(25, 24), 32, 24},
      {"a client wider than 80", false, naws(200, 300), 80, 255},
      {"a 60-column client", false, naws(60, 30), 60, 30},
      {"a 20-column terminal's cursor report", true, "\x1b[30;20R", 32, 30},
      {"a 120-column terminal's cursor report", true, "\x1b[300;120R", 80, 255},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    Session s;
    s.remote = true;
    s.telnet = !c.full_screen;
    s.args = {"NOTE.TXT", "-B38400", "-S1"};
    if (c.full_screen) s.args.insert(s.args.end(), {"-F1", "-G1"});  // the full screen needs ANSI
    s.script = {caller(c.report), caller("x"), caller(c.full_screen ? "\x1a" : "\r\r"), caller(c.full_screen ? "\r" : "Q"),
                caller("Y")};
    s.run();
    EXPECT_EQ(call.settings.width, c.width) << c.name;
    EXPECT_EQ(call.settings.screen_length, c.length) << c.name;
  }
}

}  // namespace
