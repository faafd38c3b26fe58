// Whole remote calls on a socketpair: what the caller gets at start-up, the time limit,
// carrier loss, the driver's absence, and the SysOp keys that no caller byte can reach.
#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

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
  EXPECT_EQ(s.to_caller.substr(0, 1 + GREETING.size() + 20), "\x0c" + GREETING + "\r\nQuotes in buffer\r\n");
  EXPECT_FALSE(dir.exists("MSGTMP"));
  EXPECT_FALSE(dir.exists("MSGTMP.HDR"));
  EXPECT_NE(s.local.find("\n\x1b[KLost carrier..."), std::string::npos);
  EXPECT_NE(s.local.find("Scrivo down...\n"), std::string::npos);
}

TEST(RemoteStartUp, ColoursWithGraphicsAndNoQuotes) {
  ScratchDir dir;
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B38400", "-G1"};
  s.run();
  const std::string expected = "\x1b[0m\x1b[2J\x1b[0;1;37m" + GREETING + "\x1b[0;1;32m\r\nNo Quotes available\r\n";
  EXPECT_EQ(s.to_caller.substr(0, expected.size()), expected);
}

TEST(RemoteStartUp, NoTimeLeftLogsOffAtOnce) {
  ScratchDir dir;
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B38400", "-T0"};
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(s.to_caller, "\r\nSorry, time to logoff...\r\n");
  EXPECT_NE(s.local.find("\x1b[0m\x1b[2JScrivo down...\n"), std::string::npos);
}

TEST(RemoteStartUp, PortThatCannotBeOpened) {
  ScratchDir dir;
  setenv("SCRIVO_COM2", "/nonexistent/tty", 1);
  Session s;
  s.args = {"MSGTMP", "-B2400", "-C1"};
  EXPECT_EQ(s.run(), 3);
  unsetenv("SCRIVO_COM2");
  EXPECT_EQ(s.local.substr(s.local.size() - 30), "\nFossil not responding...RTFM.");
  EXPECT_EQ(s.local.find("Scrivo down"), std::string::npos);  // no clean-up before it was registered
}

}  // namespace
