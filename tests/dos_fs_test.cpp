// DOS file services on Linux: wildcards, names without regard to case, the directory search
// and the DOS-style text and binary reads.
#include "support/test_text.h"

#include <sys/stat.h>

#include "platform/dos_fs.h"
#include "platform/dos_stream.h"
#include "support/scratch_dir.h"

namespace {

// Where DOS differs from a Unix glob: "*.*" takes a name without a dot, "*." takes only such
// names, and "?" may stand for nothing at the end of a name ("AB?" takes "AB") but not in the
// middle ("A?C" refuses "AC").
TEST(Wildcard, DosRules) {
  struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},      {"*.*", "a.b.c", true},       {"*", "file.txt", true},
      {"*.TXT", "notes.txt", true}, {"*.TXT", "notes.txt2", false}, {"?", "", true},
      {"A?C", "ABC", true},         {"A?C", "AC", false},         {"AB?", "AB", true},
      {"AB?.T?T", "AB.TXT", true},  {"*.", "NODOT", true},        {"*.", "has.dot", false},
      {"*.*X", "A.X", true},        {"MSG*", "msgtmp", true},     {"MSG*", "xmsg", false},
      {"a*b*c", "aXXbYYc", true},   {"a*b*c", "aXXbYY", false},   {"", "", true},
  };
  for (auto& c : cases) EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// A matcher that tries every split for each star would in practice never finish on 60 stars and
// 120 letters without a Z. No time is measured, so a slow one shows up as a hanging test.
TEST(Wildcard, ManyStarsStayFast) {
  EXPECT_FALSE(dos_wildcard_match(std::string(60, '*') + "Z", std::string(120, 'a')));
}

TEST(DosFs, NamesWithoutRegardToCase) {
  ScratchDir dir;
  mkdir("Sub", 0755);
  dir.write("Sub/Notes.Txt", "hello");
  // Each part that exists comes back in its spelling on disk, with the backslash turned into a
  // slash. A name not found, as on the next line, comes back as given.
  EXPECT_EQ(dos_path("SUB\\NOTES.TXT"), "Sub/Notes.Txt");
  EXPECT_EQ(dos_path("NEW.TXT"), "NEW.TXT");
  EXPECT_TRUE(file_exists("sub/notes.txt"));
  EXPECT_EQ(find_file("sub/notes.txt")->size, 5u);
  EXPECT_FALSE(file_exists("SUB"));  // a directory is not an ordinary file
  EXPECT_EQ(dos_open_read("SUB"), -1);
  EXPECT_TRUE(dos_remove("SUB\\NOTES.TXT"));
  EXPECT_FALSE(dos_remove("SUB\\NOTES.TXT"));
}

TEST(DosFs, FindFirstNextInNameOrderOrdinaryFilesOnly) {
  ScratchDir dir;
  dir.write("b.txt", "12");
  dir.write("A.TXT", "1");
  dir.write("c.doc", "");
  dir.write(".hidden.txt", "");
  // The folder and the hidden file both fit *.TXT, yet the search must pass over them. b.txt is
  // written before A.TXT, so creation order would fail too.
  mkdir("d.txt", 0755);
  DosFind search;
  ASSERT_TRUE(dos_find_first("*.TXT", search));
  EXPECT_EQ(search.found.name, "A.TXT");
  ASSERT_TRUE(dos_find_next(search));
  EXPECT_EQ(search.found.name, "b.txt");
  EXPECT_EQ(search.found.size, 2u);
  EXPECT_FALSE(dos_find_next(search));
  EXPECT_FALSE(dos_find_first("*.none", search));
  EXPECT_FALSE(dos_find_first("nodir/*.*", search));
}

TEST(DosFs, DateWords) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900, tm.tm_mon = 11, tm.tm_mday = 23, tm.tm_hour = 13, tm.tm_min = 45, tm.tm_sec = 31;
  // With -1 mktime itself works out whether daylight saving applies, so 13:45:31 stands as local
  // time in any time zone.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  EXPECT_EQ(dos_date(t), ((2026 - 1980) << 9) | (12 << 5) | 23);
  // DOS time counts seconds in steps of two, so 31 is stored as 15 and the odd second is lost.
  EXPECT_EQ(dos_time(t), (13 << 11) | (45 << 5) | 15);
}

TEST(DosStream, TextModeDropsCrAndStopsAtCtrlZ) {
  ScratchDir dir;
  // The literal is split because a hex escape takes every hex digit that follows: joined up, \x1a
  // would swallow the "af" of "after".
  dir.write("T", "one\r\ntwo\r\n\x1a" "after");
  DosStream s;
  ASSERT_TRUE(s.open("t", DosStream::TEXT));
  char line[16];
  EXPECT_EQ(s.get_line(line, sizeof line), 4u);
  EXPECT_STREQ(line, "one\n");
  EXPECT_FALSE(s.eof());
  EXPECT_EQ(s.get_line(line, sizeof line), 4u);
  EXPECT_EQ(s.get_line(line, sizeof line), 0u);
  EXPECT_TRUE(s.eof());
}

TEST(DosStream, BinaryModeKeepsEveryByteAndSplitsLongLines) {
  ScratchDir dir;
  // The length is given because the string holds a zero byte, at which the plain constructor would
  // stop.
  dir.write("B", std::string("ab\r\x1a\0cdefgh\n", 12));
  DosStream s;
  ASSERT_TRUE(s.open("B", DosStream::BINARY));
  // Six bytes hold five of data and the closing zero, so the 12 bytes come in pieces of 5, 5 and
  // 2.
  char line[6];
  EXPECT_EQ(s.get_line(line, sizeof line), 5u);
  EXPECT_EQ(std::string(line, 5), std::string("ab\r\x1a\0", 5));
  EXPECT_EQ(s.tell(), 5);
  EXPECT_EQ(s.get_line(line, sizeof line), 5u);
  EXPECT_EQ(s.get_line(line, sizeof line), 2u);
  EXPECT_STREQ(line, "h\n");
  EXPECT_EQ(s.get_byte(), -1);
  EXPECT_TRUE(s.seek(1));
  EXPECT_EQ(s.get_byte(), 'b');
}

}  // namespace
