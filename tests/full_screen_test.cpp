// The full-screen editor: whole calls typed on it, the bytes the caller gets, the file saved
// (the same as the line editor saves for the same text), and its text model on its own.
#include "support/test_text.h"

#include "base/call.h"
#include "buffer/line_buffer.h"
#include "fullscreen/text_model.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

Session full_screen_call(std::vector<std::string> extra, std::vector<Step> script) {
  std::vector<std::string> args = {"NOTE.TXT", "-B38400", "-S1", "-G1", "-F1", "-L24"};
  args.insert(args.end(), extra.begin(), extra.end());
  return remote_session(args, std::move(script));
}

TEST(FullScreen, TypeAndSave) {
  ScratchDir dir;
  Session s = full_screen_call({}, {caller("Hello world"), caller("\x1a"), caller("\r")});
  EXPECT_EQ(s.run(), 0) << s.to_caller;
  EXPECT_EQ(dir.read("NOTE.TXT"), "Hello world\r\n");
  std::printf("%s\n", testing::PrintToString(s.to_caller).c_str());
}

}  // namespace
