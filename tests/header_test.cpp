// Drop files and the header file, read from fixture files in a scratch directory.
#include "support/test_text.h"

#include <sys/stat.h>

#include <fstream>

#include "base/text_ops.h"
#include "handover/header.h"
#include "shell/settings.h"
#include "support/scratch_dir.h"

namespace {

// Checks how the BBS's drop files and the header file become fields of the global call, plus the
// text helpers for trimming and numbers. Each fixture test writes its files into a scratch
// directory, runs a reader on them and then inspects call. Because call outlives a test, the
// fixture resets settings and header first, so no name or subject carries over.
class DropAndHeader : public testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    reset_header();
  }
  ScratchDir dir;
};

// A trailing dot is not doubled, and an existing extension is kept, with .HDR added behind it.
TEST(HeaderFileName, DotRule) {
  EXPECT_EQ(header_file_name("MSGTMP"), "MSGTMP.HDR");
  EXPECT_EQ(header_file_name("MSGTMP."), "MSGTMP.HDR");
  EXPECT_EQ(header_file_name("MSGTMP.TXT"), "MSGTMP.TXT.HDR");
}

TEST(ReplyMode, PrefixWithoutRegardToCase) {
  struct {
    const char* name;
    bool reply;
  } cases[] = {{"MSGTMP", true},       {"msgtmp.txt", true},    {"MSGTMP1", true},
               {"C:\\MSGTMP", true},   {"DIR/MSGTMP", true},    {"/bbs/temp/msgtmp", true},
               {"MSGTMP/NOTE.TXT", false}, {"MSGTM", false}};  // the file's own name decides
  for (auto& c : cases) {
    call.settings.message_file.assign(c.name);
    EXPECT_EQ(reply_mode(), c.reply) << c.name;
  }
}

struct DropCase {
  const char* name;
  const char* online;    // null: no ONLINE.ORV
  const char* userinfo;  // null: no USERINFO.ORV
  // Given separately because the bytes may hold a NUL: "Jane Doe\0ignored" is 16 bytes, but a
  // string built from the pointer alone would stop after 8.
  std::size_t online_len;
  const char* expected;
};

class DropFile : public DropAndHeader, public testing::WithParamInterface<DropCase> {};

TEST_P(DropFile, Name) {
  const DropCase& c = GetParam();
  if (c.online) dir.write("ONLINE.ORV", std::string(c.online, c.online_len));
  if (c.userinfo) dir.write("userinfo.orv", c.userinfo);
  read_drop_file();
  EXPECT_EQ(call.settings.user_name.view(), c.expected);
}

// ONLINE.ORV's name ends at the first NUL, CR or LF, or after 35 bytes. USERINFO.ORV is consulted
// only when ONLINE.ORV is missing: one that starts with a NUL still counts as present and gives
// "Unknown User", not "Jim".
const DropCase DROP_CASES[] = {
    {"NoFiles", nullptr, nullptr, 0, "Unknown User"},
    {"OnlineBytes", "Jane Doe\0ignored", nullptr, 16, "Jane Doe"},
    {"OnlineEndsAtALineFeed", "Jane Doe\nrest", nullptr, 13, "Jane Doe"},
    {"OnlineEndsAtACarriageReturn", "Jane\r\n", nullptr, 6, "Jane"},
    {"OnlineAt35Bytes", "0123456789012345678901234567890123456789", nullptr, 40,
     "01234567890123456789012345678901234"},
    {"OnlineStartingWithNulDoesNotFallBack", "\0Name", "Jim\r\n", 5, "Unknown User"},
    {"UserinfoLineEndRemoved", nullptr, "Jim Smith\r\nsecond line\r\n", 0, "Jim Smith"},
    {"UserinfoCutAt35", nullptr, "0123456789012345678901234567890123456789\n", 0,
     "01234567890123456789012345678901234"},
    {"EmptyUserinfo", nullptr, "\r\n", 0, "Unknown User"},
};
INSTANTIATE_TEST_SUITE_P(Table, DropFile, testing::ValuesIn(DROP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropAndHeader, HeaderFileRules) {
  dir.write("MSGTMP.HDR",
            "user  Two Words  \r\n"
            "SUBJ Re: lunch\r\n"
            "Subject ignored\r\n"
            " FROM leading space matches nothing\r\n"
            "FROM Alice Sender\r\n"
            "TO \t Bob\r\n"
            "DATE 012345678901234567890123456789\r\n"
            "NOSPACE\r\n"
            "TO \r\n"
            "FROM  Alice Again\r\n");
  int users = 0;
  // Static so that the lambda can use it without a capture. It is set in a separate statement
  // because a static's initializer runs only once, and a repeated run needs the address of the new
  // users.
  static int* counter;
  counter = &users;
  EXPECT_TRUE(read_header_file("msgtmp.hdr", [] { ++*counter; }));
  EXPECT_EQ(users, 1);
  EXPECT_EQ(call.settings.user_name.view(), "Two Words");
  EXPECT_EQ(call.header.subject.view(), "Re: lunch");
  // A later FROM replaces the earlier one.
  EXPECT_EQ(call.header.from.view(), "Alice Again");
  // The later "TO " has no value and leaves Bob in place.
  EXPECT_EQ(call.header.to.view(), "Bob");
  EXPECT_EQ(call.header.date.view(), "0123456789012345678");
  EXPECT_TRUE(call.header.recipient.empty());
}

// The rest of a line longer than 126 characters is dropped: a subject ending in "RECP Mallory"
// must not redirect the replies.
TEST_F(DropAndHeader, TheRestOfAnOverlongLineIsDropped) {
  // "SUBJ " and 121 x's make exactly 126 characters, so RECP stands just where a leftover piece
  // would begin if it were read as a new line. The TO line shows that reading resumes after the
  // line feed.
  std::string line = "SUBJ " + std::string(121, 'x') + "RECP Mallory\nTO Bob\n";
  dir.write("MSGTMP.HDR", line);
  read_header_file("MSGTMP.HDR", nullptr);
  EXPECT_EQ(call.header.subject.view(), std::string(71, 'x'));
  EXPECT_TRUE(call.header.recipient.empty());
  EXPECT_EQ(call.header.to.view(), "Bob");
}

// A FIFO (or any file that is not a regular file) is taken as missing instead of hanging
// start-up in open().
TEST_F(DropAndHeader, AFifoIsTakenAsMissing) {
  ASSERT_EQ(mkfifo("MSGTMP.HDR", 0600), 0);
  ASSERT_EQ(mkfifo("ONLINE.ORV", 0600), 0);
  // The fallback name proves that the ONLINE.ORV FIFO was skipped, not read as an empty file.
  dir.write("USERINFO.ORV", "Jim\r\n");
  EXPECT_FALSE(read_header_file("MSGTMP.HDR", nullptr));
  read_drop_file();
  EXPECT_EQ(call.settings.user_name.view(), "Jim");
}

TEST_F(DropAndHeader, MissingHeaderFile) {
  EXPECT_FALSE(read_header_file("MSGTMP.HDR", nullptr));
}

// Only blanks and tabs go on the left; at the end every CR and LF goes, but blanks stay.
TEST(TextOps, TrimLeftAndStripNewline) {
  struct {
    const char* in;
    const char* left;
    const char* stripped;
  } cases[] = {{" \t a b \r\n", "a b \r\n", " \t a b "}, {" \t ", "", " \t "}, {"\n\r\n", "\n\r\n", ""}};
  for (auto& c : cases) {
    std::string a = c.in, b = c.in;
    EXPECT_STREQ(trim_left(a.data()), c.left);
    EXPECT_STREQ(strip_newline(b.data()), c.stripped);
  }
}

// Overflow wraps to 32 bits: 4294967297 is 2^32 + 1 and gives 1. A sign must touch its digits, so
// "- 5" gives 0.
TEST(TextOps, Atol32) {
  struct {
    const char* in;
    int32_t out;
  } cases[] = {{"", 0}, {"  42", 42}, {"+7x", 7}, {"-13", -13}, {"abc", 0}, {"4294967297", 1}, {"- 5", 0}};
  for (auto& c : cases) EXPECT_EQ(atol32(c.in), c.out) << c.in;
}

}  // namespace
