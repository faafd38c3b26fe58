// Drafts: every way a call can end without a save keeps the caller's text; the next call
// offers it back; declining, expiry, names that try to escape the folder, two nodes, and a
// folder that cannot be written.
#include "support/test_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cctype>
#include <cstdlib>

#include "base/call.h"
#include "files/drafts.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

// Drafts kept in a folder of the scratch directory, and off again afterwards.
struct DraftFolder {
  std::string path;
  explicit DraftFolder(const ScratchDir& dir) : path(dir.path() + "/state/drafts") {
    setenv("SCRIVO_DRAFTS", path.c_str(), 1);
  }
  ~DraftFolder() { setenv("SCRIVO_DRAFTS", "none", 1); }
  std::string file(const char* caller) const { return path + "/" + draft_file_name(caller); }
};

// A remote reply call with that script (the caller's name comes from ONLINE.ORV).
Session call_of(std::vector<Step> script) {
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B38400"};
  s.script = std::move(script);
  return s;
}

struct EndingCase {
  const char* name;
  std::vector<Step> script;
  int code;
  bool msgtmp_removed;  // the BBS's files handled as ever
};

class DraftKept : public testing::TestWithParam<EndingCase> {};

TEST_P(DraftKept, OnEveryUnsavedEnding) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  dir.write("ONLINE.ORV", "Bob Caller");
  dir.write("MSGTMP", "The message.\r");
  Session s = call_of(GetParam().script);
  EXPECT_EQ(s.run(), GetParam().code);
  struct stat folder{}, file{};
  ASSERT_EQ(stat(drafts.path.c_str(), &folder), 0);
  ASSERT_EQ(stat(drafts.file("Bob Caller").c_str(), &file), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  const auto d = read_draft(drafts.path, "bob caller");  // names without regard to case
  ASSERT_TRUE(d);
  ASSERT_EQ(d->lines.size(), 2u);
  EXPECT_EQ(d->lines[0].text, "Twenty minutes of writing.");
  EXPECT_EQ(!dir.exists("MSGTMP"), GetParam().msgtmp_removed);  // the BBS's files handled as ever
}

INSTANTIATE_TEST_SUITE_P(
    Table, DraftKept,
    testing::Values(EndingCase{"LostCarrier", {caller("Twenty minutes of writing.\r"), caller("More.\r")}, 2, true},
                    EndingCase{"IdleLimit", {caller("Twenty minutes of writing.\r"), caller("More.\r"), wait_seconds(300)}, 2,
                               false},
                    EndingCase{"Sigterm", {caller("Twenty minutes of writing.\r"), caller("More.\r"),
                                           look([] { raise(SIGTERM); })}, 2, true},
                    EndingCase{"AnError", {caller("Twenty minutes of writing.\r"), caller("More.\r"), out_of_memory()}, 3,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Drafts, NoTextNoDraftAndASaveForgetsIt) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  dir.write("ONLINE.ORV", "Bob Caller");
  Session empty = call_of({});
  EXPECT_EQ(empty.run(), 2);
  EXPECT_FALSE(dir.exists("state/drafts/" + draft_file_name("Bob Caller")));
  Session lost = call_of({caller("Kept.\r")});
  lost.run();
  EXPECT_TRUE(read_draft(drafts.path, "Bob Caller"));
  // The next call resumes it and saves: the draft is gone.
  Session again = call_of({caller("Y"), caller("And more.\r"), caller("\r"), caller("S")});
  EXPECT_EQ(again.run(), 0);
  EXPECT_THAT(again.to_caller, testing::HasSubstr("You have an unfinished message from "));
  EXPECT_THAT(again.to_caller, testing::HasSubstr("Resume it? (Y-n) "));
  EXPECT_THAT(again.to_caller, testing::HasSubstr("001: Kept.\r\n"));
  EXPECT_EQ(dir.read("MSGTMP"), "Kept.\rAnd more.\r");
  EXPECT_FALSE(read_draft(drafts.path, "Bob Caller"));
}

TEST(Drafts, DeclinedOrTooOldIsDeletedAndNeverOfferedToAnother) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  dir.write("ONLINE.ORV", "Bob Caller");
  Session lost = call_of({caller("Secret.\r")});
  lost.run();
  dir.write("ONLINE.ORV", "Eve Other");
  Session other = call_of({caller("\r"), caller("S")});
  other.run();
  EXPECT_THAT(other.to_caller, testing::Not(testing::HasSubstr("unfinished")));
  EXPECT_TRUE(read_draft(drafts.path, "Bob Caller"));
  dir.write("ONLINE.ORV", "Bob Caller");
  Session declined = call_of({caller("N"), caller("\r"), caller("Q"), caller("Y")});
  declined.run();
  EXPECT_FALSE(read_draft(drafts.path, "Bob Caller"));

  std::string error;
  Draft old{SimClock::START - DRAFT_MAX_AGE - 60, "Bob Caller", {{"Stale.", false}}};
  ASSERT_TRUE(write_draft(drafts.path, old, error)) << error;
  Session later = call_of({caller("\r"), caller("Q"), caller("Y")});
  later.run();
  EXPECT_THAT(later.to_caller, testing::Not(testing::HasSubstr("unfinished")));
  EXPECT_FALSE(read_draft(drafts.path, "Bob Caller"));  // removed
}

TEST(Drafts, NamesNeverLeaveTheFolder) {
  for (const std::string& name : {std::string("../../etc/passwd"), std::string("a/b"), std::string("..\x01\x1b[2J"),
                                 std::string(200, 'x'), std::string("Bob Caller"), std::string("BOB CALLER")}) {
    const std::string file = draft_file_name(name);
    EXPECT_EQ(file.find('/'), std::string::npos) << name;
    EXPECT_EQ(file.find(".."), std::string::npos) << name;
    for (const char c : file) EXPECT_TRUE(c == '.' || c == '-' || c == '_' || std::isalnum(static_cast<unsigned char>(c))) << name;
    EXPECT_LT(file.size(), 80u);
  }
  EXPECT_EQ(draft_file_name("Bob Caller"), draft_file_name("BOB CALLER"));
  EXPECT_NE(draft_file_name(std::string(200, 'x')), draft_file_name(std::string(199, 'x')));
}

// Two nodes of the same caller: each write is whole, and the last one wins.
TEST(Drafts, TwoNodesTheLastWriterWins) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  std::string error;
  ASSERT_TRUE(write_draft(drafts.path, Draft{1, "Bob", {{"first node", false}}}, error));
  ASSERT_TRUE(write_draft(drafts.path, Draft{2, "bob", {{"second node", true}}}, error));
  const auto d = read_draft(drafts.path, "BOB");
  ASSERT_TRUE(d);
  ASSERT_EQ(d->lines.size(), 1u);
  EXPECT_EQ(d->lines[0].text, "second node");
  EXPECT_TRUE(d->lines[0].soft);
}

// A folder that cannot be made: the call ends as it would have, the SysOp is told.
TEST(Drafts, AFolderThatCannotBeWrittenIsNotFatal) {
  ScratchDir dir;
  dir.write("blocker", "a file where the folder should be");
  setenv("SCRIVO_DRAFTS", (dir.path() + "/blocker/drafts").c_str(), 1);
  dir.write("MSGTMP", "The message.\r");
  Session s = call_of({caller("Lost text.\r")});
  EXPECT_EQ(s.run(), 2);
  setenv("SCRIVO_DRAFTS", "none", 1);
  EXPECT_THAT(s.local, testing::HasSubstr("The draft could not be kept in "));
  EXPECT_THAT(s.local, testing::HasSubstr("Scrivo down..."));
}

TEST(Drafts, OffWithNoneAndTheDefaultFolders) {
  setenv("SCRIVO_DRAFTS", "none", 1);
  EXPECT_EQ(draft_folder(), "");
  unsetenv("SCRIVO_DRAFTS");
  const char* xdg = getenv("XDG_STATE_HOME");
  const std::string saved_xdg = xdg ? xdg : "";
  setenv("XDG_STATE_HOME", "/x/state", 1);
  EXPECT_EQ(draft_folder(), "/x/state/scrivo/drafts");
  unsetenv("XDG_STATE_HOME");
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  if (!home.empty()) {
    EXPECT_EQ(draft_folder(), home + "/.local/state/scrivo/drafts");
  }
  if (!saved_xdg.empty()) setenv("XDG_STATE_HOME", saved_xdg.c_str(), 1);
  setenv("SCRIVO_DRAFTS", "none", 1);
}

}  // namespace
