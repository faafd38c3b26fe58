// Faults: the caller hangs up at every kind of wait, stops reading without hanging up, or
// floods a prompt with garbage. The call must end by its own rules, promptly.
#include "base/call.h"
#include "support/test_text.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <fstream>
#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_purge_allocator();  // AddressSanitizer's run-time (compiler-rt)
#endif
#include <random>

#include "buffer/line_buffer.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

// What the process holds; under AddressSanitizer its quarantine of freed blocks is emptied
// first, so that the figure is the memory in use and not every block ever freed.
long resident_kib() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_purge_allocator();
#endif
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string quotes(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "Quoted line " + std::to_string(i) + " of the message.\r";
  return s;
}

struct HangupCase {
  const char* name;
  std::vector<std::string> args;
  bool telnet;
  std::vector<Step> script;  // the caller hangs up when it runs out
};

class Hangup : public testing::TestWithParam<HangupCase> {};

TEST_P(Hangup, EndsAtOnceWithCode2AndRemovesTheReplyFiles) {
  ScratchDir dir;
  dir.write("MSGTMP", quotes(60));
  dir.write("MSGTMP.HDR", "FROM A\r\n");
  dir.write("VIEW.TXT", quotes(50));
  Session s;
  s.remote = true;
  s.telnet = GetParam().telnet;
  s.args = GetParam().args;
  s.script = GetParam().script;
  EXPECT_EQ(s.run(), 2);
  EXPECT_FALSE(dir.exists("MSGTMP"));
  EXPECT_FALSE(dir.exists("MSGTMP.HDR"));
  ASSERT_GE(s.hangup_ms, 0);
  EXPECT_LE(s.end_ms - s.hangup_ms, 1000) << "the call outlived its caller";
  EXPECT_STREQ(buffer_fault(call.buffer), "");
}

const std::vector<std::string> FAST = {"MSGTMP", "-B38400", "-S1"};
const std::vector<std::string> SLOW = {"MSGTMP", "-B2400", "-S1"};

const HangupCase HANGUP_CASES[] = {
    {"MidLine", FAST, false, {caller("half a li")}},
    {"MorePromptOfTheQuote", FAST, false, {caller("\r"), caller(">")}},
    {"ListingHaltedAtMore", FAST, false, {caller("\r"), caller(">"), caller("Y"), caller("R"), caller("\r")}},
    {"ViewerPagePrompt", FAST, false, {caller("\r"), caller("V"), caller("view.txt\r"), caller("P")}},
    {"EnterPause", FAST, false, {caller("\r"), caller("$"), caller("\r")}},
    {"DrainAt2400", SLOW, false, {caller("typed\r"), caller("\r")}},
    {"MidEscapeSequence", FAST, false, {caller("\x1b[")}},
    {"TelnetSubnegotiation", FAST, true, {caller("ab\xff\xfa\x18\x00xte")}},
    {"TelnetCommandHalf", FAST, true, {caller("ab\xff")}},
};
INSTANTIATE_TEST_SUITE_P(Table, Hangup, testing::ValuesIn(HANGUP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Stall, ACallerWhoStopsReadingIsLetGoAtTheIdleLimit) {
  ScratchDir dir;
  dir.write("MSGTMP", quotes(3000));
  Session s;
  s.remote = true;
  s.stalled_reader = true;
  s.args = {"MSGTMP", "-B38400", "-L0", "-T60"};
  s.script = {caller("\r"), caller(">")};  // a long quote the caller never reads
  EXPECT_EQ(s.run(), 2);
  EXPECT_THAT(s.local, testing::HasSubstr("Lost carrier..."));
  EXPECT_LE(s.end_ms, (240 + 5) * 1000);
  EXPECT_GE(s.end_ms, 240 * 1000);
}

// Megabytes of garbage at each prompt: the call goes on by its rules and ends with the
// caller's hang-up (or earlier, by a command the garbage happened to type).
TEST(Flood, RandomBytesEscapesAndTelnetCommandsAtThePrompts) {
  std::mt19937 rng(20261223);
  auto random_bytes = [&](std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
  };
  std::string escapes;
  while (escapes.size() < 400000) escapes += "\x1b[" + std::string(rng() % 300, '9') + ";" + std::to_string(rng()) + "H";
  std::string telnet;
  while (telnet.size() < 400000) telnet += std::string("\xff\xfd") + static_cast<char>(rng()) + "\xff\xfa\x1f" +
                                           std::string(rng() % 200, 'x') + "\xff\xf0";
  struct {
    const char* name;
    bool telnet;
    std::string bytes;
  } floods[] = {{"random", false, random_bytes(1 << 20)},
                {"escapes", false, escapes},
                {"telnet", true, telnet}};
  for (auto& f : floods) {
    ScratchDir dir;
    dir.write("MSGTMP", quotes(20));
    Session s;
    s.remote = true;
    s.telnet = f.telnet;
    s.args = {"MSGTMP", "-B38400", "-T600"};
    for (std::size_t at = 0; at < f.bytes.size(); at += 4096) s.script.push_back(caller(f.bytes.substr(at, 4096)));
    const long before = resident_kib();
    const int code = s.run();
    EXPECT_LT(resident_kib() - before, 16 * 1024) << f.name << ": memory grew with the flood";
    EXPECT_TRUE(code >= 0 && code <= 3) << f.name;
    EXPECT_STREQ(buffer_fault(call.buffer), "") << f.name;
    clear_buffer(call.buffer);
  }
}

}  // namespace

#include <sys/socket.h>

#include "comm/caller_line.h"
#include "shell/quit.h"
#include "shell/settings.h"

namespace {

// The caller hangs up while the last output drains after a save: the reply stays, and the
// call keeps its own exit code.
TEST(ExitDrain, AHangUpWhileTheLastOutputDrainsKeepsTheSavedReply) {
  ScratchDir dir;
  Rig rig(true);
  dir.write("MSGTMP", "the saved reply\r");
  dir.write("MSGTMP.HDR", "NEWTO A\r\n");
  call.settings.message_file.assign("MSGTMP");
  for (const char c : std::string("Saving ...")) line_transmit(static_cast<uint8_t>(c));
  shutdown(rig.peer, SHUT_RDWR);
  EXPECT_NO_THROW(exit_cleanup());
  EXPECT_EQ(dir.read("MSGTMP"), "the saved reply\r");
  EXPECT_TRUE(dir.exists("MSGTMP.HDR"));
  EXPECT_THAT(rig.local, testing::HasSubstr("Scrivo down...\n"));
}

}  // namespace

namespace {

// Anything thrown inside the call (here an allocation failing at a prompt) ends it as a fatal
// error, through the usual clean-up, instead of aborting with the line left raw.
TEST(EscapingException, EndsTheCallThroughTheCleanUpWithCode3) {
  ScratchDir dir;
  dir.write("MSGTMP", "Quoted\r");
  dir.write("MSGTMP.HDR", "FROM Jane\r\n");
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B38400"};
  s.script = {caller("typed\r"), out_of_memory()};
  EXPECT_EQ(s.run(), 3);
  EXPECT_THAT(s.local, testing::HasSubstr("\nScrivo failed: std::bad_alloc\n")) << s.local;
  EXPECT_THAT(s.local, testing::HasSubstr("Scrivo down...\n")) << s.local;
  EXPECT_EQ(dir.read("MSGTMP"), "Quoted\r");  // a fatal end leaves the BBS's files alone
  EXPECT_TRUE(dir.exists("MSGTMP.HDR"));
}

TEST(EscapingException, GivesTheSerialLineItsSettingsBack) {
  ScratchDir dir;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string line = ptsname(master);
  const int slave = open(line.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{}, during{}, after{};
  tcgetattr(slave, &before);
  setenv("SCRIVO_COM1", line.c_str(), 1);
  Session s;
  s.args = {"NOTE.TXT", "-B9600"};
  s.script = {look([&] { tcgetattr(slave, &during); }), out_of_memory()};
  EXPECT_EQ(s.run(), 3);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);  // it was raw while the call ran
  unsetenv("SCRIVO_COM1");
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
  close(slave);
  close(master);
}

}  // namespace
