// How today's BBS packages hand a message over: the message file as a path, often in lower
// case, with its companion files beside it.
#include "support/test_text.h"

#include <sys/stat.h>

#include "base/call.h"
#include "support/scratch_dir.h"
#include "support/session.h"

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
  EXPECT_EQ(settings.user_name.view(), "Bob Caller");  // the drop file beside the message file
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
