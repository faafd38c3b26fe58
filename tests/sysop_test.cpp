// The SysOp breaking in: chat on a shared line and the shell, in whole remote calls.
#include "support/test_text.h"

#include "buffer/line_buffer.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

TEST(Chat, SharedLineAndTheInterruptedPromptComesBackEmpty) {
  ScratchDir dir;
  Session s;
  s.remote = true;
  s.args = {"NOTE.TXT", "-B38400"};
  s.script = {caller("half"), local_keys("\x1b" "c"), local_keys("Hello\r"), caller("hi sysop\r"),
              local_keys("\x1b" "c"), caller("typed after\r"), caller("\r")};
  s.run();
  EXPECT_THAT(s.to_caller, testing::HasSubstr("half\r\n\r\nChat mode engaged\r\n\r\nHello\r\n\r\nhi sysop\r\n\r\n"));
  EXPECT_THAT(s.to_caller, testing::HasSubstr("\r\nChat mode ended\r\n"));
  // The line being typed when the chat started came back empty, which ended text entry;
  // the next line typed is at the menu.
  EXPECT_EQ(buffer_text_lines(), "");
}

TEST(Chat, AFullLineCarriesItsLastWord) {
  ScratchDir dir;
  Session s;
  s.remote = true;
  s.args = {"NOTE.TXT", "-B38400"};
  const std::string full = std::string(70, 'a') + " partial";  // 78 = width - 2
  const std::string nospace = std::string(78, 'n');
  s.script = {local_keys("\x1b" "c"), caller(full), caller("ly\r"), caller(nospace), caller("x\r"),
              local_keys("\x1b" "c")};
  s.run();
  std::string erase;
  for (int i = 0; i < 7; ++i) erase += "\b \b";
  EXPECT_THAT(s.to_caller, testing::HasSubstr(full + erase + "\r\npartially\r\n\r\n"));
  EXPECT_THAT(s.to_caller, testing::HasSubstr(nospace + "\r\nx\r\n\r\n"));  // nothing carried
}

TEST(Shell, WithoutAConsoleTerminalTheEditorGoesOnAtOnce) {
  ScratchDir dir;
  Session s;
  s.remote = true;
  s.args = {"NOTE.TXT", "-B38400"};
  s.script = {caller("abc"), local_keys("\x1bj"), caller("\r"), caller("Q"), caller("Y")};
  EXPECT_EQ(s.run(), 1);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("abc\r\nThe SysOp has jumped to DOS...please wait...\r\n\r\nThe SysOp has "
                             "returned...please continue...\r\n"));
  EXPECT_EQ(buffer_text_lines(), "");  // the interrupted line came back empty
}

TEST(Chat, AltCRightAfterAChatDoesNotStartAnother) {
  ScratchDir dir;
  Session s;
  s.remote = true;
  s.args = {"NOTE.TXT", "-B38400"};
  // A shell interrupts the line; Alt-C before the line is ended does not chat, and the
  // chat mark stays until the next Alt-C.
  s.script = {local_keys("\x1bj"), local_keys("\x1b" "c"), caller("\r")};
  s.run();
  EXPECT_THAT(s.to_caller, testing::Not(testing::HasSubstr("Chat mode engaged")));
}

}  // namespace
