// Reading files into the text and writing them out, called directly on fixture files.
#include "support/test_text.h"
#include <sys/stat.h>

#include "platform/wait.h"

#include "buffer/line_buffer.h"
#include "comm/output.h"
#include "files/load.h"
#include "files/save.h"
#include "platform/safe_file.h"
#include "handover/header.h"
#include "shell/settings.h"
#include "text/cp437.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

// Each line as text in its code page 437 form, its end marked: |H hard, |S " \x8d", |s "\x8d".
std::string lines() {
  std::string s;
  for (LineNode* p = call.buffer.head; p; p = p->next) {
    const std::string_view end = p->line_end.view();
    s += utf8_to_cp437(p->text) + (end == "\r" ? "|H" : end == SOFT_END ? "|S" : "|s") + "\n";
  }
  return s;
}

struct LoadCase {
  const char* name;
  const char* file;
  std::string bytes;
  std::string expected;
};

class Load : public testing::TestWithParam<LoadCase> {};

TEST_P(Load, Lines) {
  ScratchDir dir;
  Rig rig;
  dir.write(GetParam().file, GetParam().bytes);
  call.settings.message_file.assign(GetParam().file);
  load_file(false);
  EXPECT_EQ(lines(), GetParam().expected);
  EXPECT_STREQ(buffer_fault(call.buffer), "");
}

const std::string A80 = std::string(80, 'a');

const LoadCase LOAD_CASES[] = {
    {"PlainCrLfKeepsTrailingSpaces", "N.TXT", "one  \r\ntwo\r\nthree\r\n", "one  |H\ntwo|H\nthree|H\n"},
    {"SoftEndsInTheBbsForm", "MSGTMP", "after space \x8d" "no space\x8d" "end\r", "after space |s\nno space|S\nend|H\n"},
    {"SoftEndsStayTextElsewhere", "N.TXT", "a \x8d" "b\x8d" "c\r", "a \x8d" "b\x8d" "c|H\n"},
    {"EightyThenCrLfIsOneLine", "N.TXT", A80 + "\r\nx\r\n", A80 + "|H\nx|H\n"},
    {"EightyThenCrLfInTheBbsForm", "MSGTMP", A80 + "\r\nx\r", A80 + "|H\nx|H\n"},
    {"LongLineBreaksBetweenWords", "N.TXT", std::string(70, 'a') + " " + std::string(20, 'b') + " c\r\n",
     std::string(70, 'a') + "|H\n" + std::string(20, 'b') + " c|H\n"},
    {"LongParagraphInTheBbsFormBreaksSoftly", "MSGTMP", std::string(70, 'a') + " " + std::string(20, 'b') + "\r",
     std::string(70, 'a') + "|S\n" + std::string(20, 'b') + "|H\n"},
    {"MixedLineEnds", "N.TXT", "a\r\nb\nc\rd", "a|H\nb|H\nc|H\nd|H\n"},
    {"HundredWithoutSpaces", "N.TXT", std::string(100, 'b'), std::string(80, 'b') + "|H\n" + std::string(20, 'b') + "|H\n"},
    {"EightyCharacterLineIsTrimmed", "N.TXT", std::string(78, 'c') + "  d", std::string(78, 'c') + "|H\nd|H\n"},
    {"LastLineWithoutEndAndCtrlZ", "N.TXT", "one\r\ntwo\x1a", "one|H\ntwo|H\n"},
    {"OnlyLineFeeds", "N.TXT", "\n\n\n", "|H\n|H\n|H\n"},
    {"StartsWithCtrlZ", "N.TXT", "\x1a" "abc", ""},
    {"UnixLineFeedsEndLines", "N.TXT", "ab\ncd\n", "ab|H\ncd|H\n"},
    {"TabStays", "N.TXT", "a\tb\r\n", "a\tb|H\n"},
};
INSTANTIATE_TEST_SUITE_P(Table, Load, testing::ValuesIn(LOAD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadMessages, MissingEmptyAndAppend) {
  ScratchDir dir;
  Rig rig;
  call.settings.message_file.assign("NONE.TXT");
  load_file(false);
  EXPECT_THAT(rig.local, testing::HasSubstr("\nCan't find NONE.TXT.\n"));
  dir.write("EMPTY", "");
  call.settings.message_file.assign("EMPTY");
  load_file(false);
  EXPECT_THAT(rig.local, testing::HasSubstr("\nNull-length file.\n"));
  dir.write("A.TXT", "one\r\n");
  dir.write("B.TXT", "two\r\nthree\r\n");
  call.settings.message_file.assign("A.TXT");
  load_file(true);  // append on an empty buffer is a load
  call.settings.message_file.assign("B.TXT");
  load_file(true);
  EXPECT_EQ(lines(), "one|H\ntwo|H\nthree|H\n");
  EXPECT_EQ(line_at(call.buffer, 3)->number, 3);
  EXPECT_THAT(rig.local, testing::HasSubstr("\nLoading A.TXT...\n"));
  EXPECT_THAT(rig.local, testing::HasSubstr("\nAppending B.TXT...\n"));
  EXPECT_STREQ(buffer_fault(call.buffer), "");
}

TEST(Quote, ListsNumbersAndStopsAtNOfTheMorePrompt) {
  ScratchDir dir;
  Rig rig;
  std::string quoted;
  for (int i = 1; i <= 50; ++i) quoted += "quote " + std::to_string(i) + "\r";
  dir.write("MSGTMP", quoted);
  call.settings.message_file.assign("MSGTMP");
  rig.keys = "";
  // The More prompt after 23 listed lines purges what was typed ahead; the answer comes then.
  set_wait_hook([&](WaitFor, int) { rig.keys = "N"; });
  quote_message();
  EXPECT_THAT(rig.local, testing::HasSubstr("\nLoading Quotes...[Space] to halt\n001: quote 1\n"));
  EXPECT_EQ(line_count(call.buffer), 22);
  EXPECT_EQ(call.paging_mode, 0);
}

TEST(Quote, SpaceKeepsTheLinesShown) {
  ScratchDir dir;
  Rig rig;
  dir.write("MSGTMP", "a\rb\rc\rd\r");
  call.settings.message_file.assign("MSGTMP");
  rig.keys = "x ";
  quote_message();
  EXPECT_EQ(lines(), "a|H\nb|H\n");
  call.settings.message_file.assign("MSGTMP.NONE");
  quote_message();
  EXPECT_THAT(rig.local, testing::HasSubstr("\nNo quotes available\n"));
}

// A message from a network: each paragraph one long CR-ended line. The quote breaks it
// between words, never inside one.
TEST(Quote, LongParagraphsBreakBetweenWords) {
  ScratchDir dir;
  Rig rig;
  std::string paragraph;
  for (int i = 0; i < 40; ++i) paragraph += "word" + std::to_string(i) + " ";
  paragraph.pop_back();
  dir.write("MSGTMP", paragraph + "\r");
  call.settings.message_file.assign("MSGTMP");
  quote_message();
  std::string joined;
  for (LineNode* p = call.buffer.head; p; p = p->next) {
    EXPECT_LE(p->text.size(), MAX_LINE_TEXT);
    joined += std::string(p->text) + (p->next ? " " : "");
  }
  EXPECT_EQ(joined, paragraph);  // a word cut in two would have gained a space
  EXPECT_GT(line_count(call.buffer), 2);
}

TEST(SaveMessage, RangeAndHeaderUpdateAndEmptyBuffer) {
  ScratchDir dir;
  Rig rig;
  call.settings.message_file.assign("MSGTMP");
  EXPECT_EQ(save_message(1, 1), 1);
  EXPECT_THAT(rig.local, testing::HasSubstr("\nNo text to save.\n"));
  dir.write("MSGTMP", "a \x8d" "b\x8d" "c\r");
  load_file(false);
  dir.write("MSGTMP.HDR", "USER x\r\nFROM y\r\n");
  call.header.recipient.assign("Ann");
  EXPECT_EQ(save_message(2, 3), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "b \x8d" "c\r");  // the second kind gets its space back
  EXPECT_EQ(dir.read("MSGTMP.HDR"), "NEWTO Ann\r\n");
  EXPECT_EQ(save_message(1, 3), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "a \x8d" "b \x8d" "c\r");
  // A path's own name decides: a reply in a folder of its own is still a reply.
  call.settings.message_file.assign("DIR\\MSGTMP");
  mkdir("dir", 0755);
  EXPECT_EQ(save_message(1, 3), 0);
  EXPECT_EQ(dir.read("dir/MSGTMP"), "a \x8d" "b \x8d" "c\r");
  EXPECT_TRUE(dir.exists("dir/MSGTMP.HDR"));
  call.settings.message_file.assign("MSGTMPS\\NOTE.TXT");
  mkdir("msgtmps", 0755);
  EXPECT_EQ(save_message(1, 3), 0);
  EXPECT_EQ(dir.read("msgtmps/NOTE.TXT"), "a \r\nb\r\nc\r\n");  // plain form: a folder's name does not count
  EXPECT_FALSE(dir.exists("msgtmps/NOTE.TXT.HDR"));
}

TEST(SafeFileTest, OldFileStaysUntilCommitAndPermissionsCarryOver) {
  ScratchDir dir;
  dir.write("F", "old");
  chmod("F", 0640);
  {
    SafeFile f;
    ASSERT_TRUE(f.open("f"));
    f.write("new");
    EXPECT_EQ(dir.read("F"), "old");
  }  // abandoned: no commit
  EXPECT_EQ(dir.read("F"), "old");
  SafeFile f;
  ASSERT_TRUE(f.open("F"));
  f.write("new");
  EXPECT_TRUE(f.commit());
  EXPECT_EQ(dir.read("F"), "new");
  struct stat st{};
  stat("F", &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A name that is a symbolic link is replaced by the saved file in the name's own folder: the
// file it pointed at is never written, whatever the mode asked for.
TEST(SafeFileTest, ALinkIsReplacedNeverWrittenThrough) {
  for (const int mode : {-1, 0600}) {
    ScratchDir dir;
    mkdir("elsewhere", 0755);
    dir.write("elsewhere/REAL.TXT", "old");
    symlink("elsewhere/REAL.TXT", "LINK.TXT");
    SafeFile f;
    ASSERT_TRUE(mode < 0 ? f.open("LINK.TXT") : f.open("LINK.TXT", static_cast<unsigned>(mode)));
    f.write("new");
    ASSERT_TRUE(f.commit());
    struct stat st{};
    ASSERT_EQ(lstat("LINK.TXT", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << mode;
    EXPECT_EQ(dir.read("LINK.TXT"), "new");
    EXPECT_EQ(dir.read("elsewhere/REAL.TXT"), "old") << mode;
  }
  ScratchDir dir;
  mkdir("sub", 0755);
  for (const char* name : {"..", "sub/..", "sub/.", "sub/", "sub"}) {
    SafeFile f;
    EXPECT_FALSE(f.open(name)) << name;
    EXPECT_EQ(f.error(), EISDIR) << name;
  }
}

}  // namespace

#include <sys/mount.h>

namespace {

// A save onto a full file system must fail visibly and leave the old file as it was.
TEST(SaveMessage, FullFileSystemKeepsTheOldFile) {
  ScratchDir dir;
  mkdir("small", 0755);
  if (mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  {
    Rig rig;
    dir.write("small/MSGTMP", "the old reply\r");
    dir.write("small/FILL", std::string(60 * 1024, 'f'));  // most of the space gone
    for (int i = 0; i < 400; ++i) {
      LineNode* node = new_line_node();
      node->number = static_cast<uint16_t>(i + 1);
      node->text.assign(std::string(80, 'x'));
      node->line_end.assign(HARD_END);
      call.buffer.head = insert_line(call.buffer, node);
    }
    call.settings.message_file.assign("SMALL\\MSGTMP");
    EXPECT_EQ(save_message(1, 400), 1);
    EXPECT_THAT(rig.local,
                testing::HasSubstr("\nCannot save SMALL\\MSGTMP: No space left on device. The text is still here.\n"));
    EXPECT_EQ(dir.read("small/MSGTMP"), "the old reply\r");
  }
  umount("small");
}

}  // namespace

namespace {

TEST(LoadLimits, AFileOfMoreThan65535LinesStopsAtTheLastNumber) {
  ScratchDir dir;
  Rig rig;
  std::string many;
  for (int i = 0; i < 65600; ++i) many += "l\r\n";
  dir.write("MANY.TXT", many);
  call.settings.message_file.assign("MANY.TXT");
  load_file(false);
  EXPECT_EQ(line_count(call.buffer), 65535);
  EXPECT_STREQ(buffer_fault(call.buffer), "");
  clear_buffer(call.buffer);
}

}  // namespace

namespace {

// A CR LF file whose lines are at most 80 characters comes back byte for byte from a load and
// a save: an 80-character line gains no empty line after it.
TEST(RoundTrip, LoadedAndSavedCrLfFileIsUnchanged) {
  ScratchDir dir;
  const std::string text = std::string(80, 'e') + "\r\nshort\r\n\r\n" + std::string(79, 'f') + " \r\nlast\r\n";
  dir.write("NOTE.TXT", text);
  Session s;
  s.args = {"NOTE.TXT", "-S1"};
  s.script = {local_keys("\r"), local_keys("S"), local_keys("\r"), local_keys("Q"), local_keys("Y")};
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), text);
}

}  // namespace
