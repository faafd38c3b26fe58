// Drafts: every way a call can end without a save keeps the caller's text; the next call
// offers it back; declining, expiry, names that try to escape the folder, two nodes, and a
// folder that cannot be written.
#include "support/test_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "base/call.h"
#include "files/drafts.h"
#include "support/draft_folder.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {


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
  dir.write("ONLINE.ORV", "Bob Caller");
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


// Endings of an open call (-S1) that keep a draft too, each in the middle of a line: what was
// typed of it, not yet ended with Enter, goes into the draft behind the lines before it.
struct OpenEnding {
  const char* name;
  std::vector<std::string> args;
  std::vector<Step> script;
  int code;
  bool inserted_first = false;  // the half line was being inserted ahead of line 1
};

class DraftKeptInAnOpenCall : public testing::TestWithParam<OpenEnding> {};

TEST_P(DraftKeptInAnOpenCall, WithTheHalfTypedLine) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  dir.write("ONLINE.ORV", "Bob Caller");
  Session s;
  s.remote = true;
  s.args = GetParam().args;
  s.script = GetParam().script;
  EXPECT_EQ(s.run(), GetParam().code);
  const auto d = read_draft(drafts.path, "Bob Caller");
  ASSERT_TRUE(d);
  ASSERT_EQ(d->lines.size(), 2u);
  EXPECT_EQ(d->lines[GetParam().inserted_first ? 1 : 0].text, "A whole line.");
  EXPECT_EQ(d->lines[GetParam().inserted_first ? 0 : 1].text, "and half a");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DraftKeptInAnOpenCall,
    testing::Values(OpenEnding{"TimeLimit", {"NOTE.TXT", "-B38400", "-S1", "-T2"},
                               {caller("A whole line.\r"), caller("and half a"), wait_seconds(125)}, 0},
                    OpenEnding{"SysopEndsTheCall", {"NOTE.TXT", "-B38400", "-S1"},
                               {caller("A whole line.\r"), caller("and half a"), local_keys("\x1bx")}, 0},
                    OpenEnding{"LostCarrier", {"NOTE.TXT", "-B38400", "-S1"},
                               {caller("A whole line.\r"), caller("and half a")}, 2},
                    OpenEnding{"LostCarrierInAnInsert", {"NOTE.TXT", "-B38400", "-S1"},
                               {caller("A whole line.\r"), caller("\r"), caller("I"), caller("1\r"), caller("and half a")},
                               2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Drafts, TheCallersOwnQuitAndAWholeSaveKeepNone) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  dir.write("ONLINE.ORV", "Bob Caller");
  Session quit = remote_session({"NOTE.TXT", "-B38400", "-S1"}, {caller("Thrown away.\r"), caller("\r"), caller("Q"), caller("Y")});
  EXPECT_EQ(quit.run(), 0);
  EXPECT_FALSE(read_draft(drafts.path, "Bob Caller"));
  // A save of part of the text is no save of the text: a lost line afterwards keeps all of it,
  // whether the part ends before the last line or starts after the first.
  const struct {
    const char* first;
    const char* last;
    const char* saved;
  } parts[] = {{"1\r", "2\r", "One.\r\nTwo.\r\n"}, {"2\r", "3\r", "Two.\r\nThree.\r\n"}};
  for (const auto& part : parts) {
    Session partial;
    partial.remote = true;
    partial.args = {"NOTE.TXT", "-B38400", "-S1"};
    partial.script = {caller("One.\rTwo.\rThree.\r"), caller("\r"), caller("P"), caller("PART.TXT\r"),
                      caller(part.first), caller(part.last)};
    EXPECT_EQ(partial.run(), 2) << part.first;
    EXPECT_EQ(dir.read("PART.TXT"), part.saved);
    const auto d = read_draft(drafts.path, "Bob Caller");
    ASSERT_TRUE(d) << part.first;
    EXPECT_EQ(d->lines.size(), 3u);
    remove_draft(drafts.path, "Bob Caller");
  }
}

// A caller whom nothing named would share one draft with every other such caller.
TEST(Drafts, ACallerWithNoNameKeepsNoneAndIsOfferedNone) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  std::string error;
  ASSERT_TRUE(write_draft(drafts.path, Draft{SimClock::START, UNKNOWN_CALLER, {{"Someone else's.", false}}}, error));
  dir.write("MSGTMP", "The message.\r");
  Session s = call_of({caller("Mine.\r")});
  EXPECT_EQ(s.run(), 2);
  EXPECT_THAT(s.to_caller, testing::Not(testing::HasSubstr("unfinished")));
  const auto d = read_draft(drafts.path, UNKNOWN_CALLER);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->lines[0].text, "Someone else's.");  // not overwritten by this call either
}

// The folder is trusted only when it is private: never a link, never another user's, never
// writable by others. Such a folder is left exactly as it was, and the SysOp is told.
TEST(Drafts, AFolderThatIsNotPrivateIsNeitherUsedNorChanged) {
  ScratchDir dir;
  dir.write("ONLINE.ORV", "Bob Caller");
  mkdir("shared", 0777);
  chmod("shared", 0777);
  mkdir("target", 0755);
  symlink((dir.path() + "/target").c_str(), "link");
  const struct {
    const char* name;
    const char* folder;
    const char* target;  // whose mode must stay
    mode_t mode;
    const char* why;
  } cases[] = {
      {"writable by others", "shared", "shared", 0777, "can be written by others"},
      {"a symbolic link", "link", "target", 0755, "is a symbolic link"},
  };
  for (const auto& c : cases) {
    setenv("SCRIVO_DRAFTS", (dir.path() + "/" + c.folder).c_str(), 1);
    std::string error;
    EXPECT_FALSE(write_draft(dir.path() + "/" + c.folder, Draft{1, "Bob Caller", {{"x", false}}}, error)) << c.name;
    EXPECT_THAT(error, testing::HasSubstr(c.why)) << c.name;
    dir.write("MSGTMP", "The message.\r");
    Session s = call_of({caller("Lost.\r")});
    EXPECT_EQ(s.run(), 2) << c.name;
    setenv("SCRIVO_DRAFTS", "none", 1);
    EXPECT_THAT(s.local, testing::HasSubstr(c.why)) << c.name;
    struct stat st;
    ASSERT_EQ(stat(c.target, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    EXPECT_FALSE(dir.exists(std::string(c.target) + "/" + draft_file_name("Bob Caller"))) << c.name;
  }
  if (geteuid() == 0) {  // another user's folder, private to them
    mkdir("theirs", 0700);
    ASSERT_EQ(chown("theirs", 65534, 65534), 0);
    std::string error;
    EXPECT_FALSE(write_draft(dir.path() + "/theirs", Draft{1, "Bob Caller", {{"x", false}}}, error));
    EXPECT_THAT(error, testing::HasSubstr("owned by another user"));
  }
}

// A draft is only what we wrote: our own private file. Its text is taken as typed text is:
// in a restricted call an escape sequence never reaches the caller or the message.
TEST(Drafts, APlantedDraftIsIgnoredAndADraftsTextIsFilteredAsTyping) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  dir.write("ONLINE.ORV", "Bob Caller");
  const std::string planted = "SCRIVO DRAFT 1\n" + std::to_string(SimClock::START) + "\nBob Caller\nHNice \x1b[2J\x1b]0;x\x07words\x01.\n";
  std::string error;
  ASSERT_TRUE(write_draft(drafts.path, Draft{1, "Bob Caller", {}}, error));  // makes the folder
  const std::string elses = "SCRIVO DRAFT 1\n" + std::to_string(SimClock::START) + "\nEve Other\nHEve's words.\n";
  const std::string huge = planted + std::string(16 * 1024 * 1024, 'x') + "\n";  // past the 16 MB a draft can have
  const struct {
    const char* name;
    mode_t mode;
    bool link;
    bool offered;
    const std::string* text = nullptr;  // the planted draft's text
    uid_t owner = 0;                    // another owner than the caller's
  } cases[] = {{"mode 0666", 0666, false, false},
               {"a link to it", 0600, true, false},
               {"naming another caller", 0600, false, false, &elses},
               {"over the size a draft can have", 0600, false, false, &huge},
               {"owned by another user", 0600, false, false, nullptr, 4242},
               {"our own, 0600", 0600, false, true}};
  for (const auto& c : cases) {
    const std::string file = drafts.file("Bob Caller");
    unlink(file.c_str());
    dir.write("planted", c.text ? *c.text : planted);
    chmod("planted", c.mode);
    if (c.owner != 0 && (geteuid() != 0 || chown("planted", c.owner, c.owner) != 0)) continue;  // only root can
    if (c.link) symlink((dir.path() + "/planted").c_str(), file.c_str());
    else rename("planted", file.c_str());
    dir.write("MSGTMP", "The message.\r");
    Session s = call_of(c.offered ? std::vector<Step>{caller("Y"), caller("\r"), caller("S")}
                                  : std::vector<Step>{caller("\r"), caller("S")});
    EXPECT_EQ(s.run(), c.offered ? 0 : 2) << c.name;
    EXPECT_EQ(s.to_caller.find("unfinished") != std::string::npos, c.offered) << c.name;
    EXPECT_EQ(s.to_caller.find("\x1b]"), std::string::npos) << c.name;
    EXPECT_EQ(s.to_caller.find("\x1b[2J"), std::string::npos) << c.name;
    if (c.offered) {
      EXPECT_EQ(dir.read("MSGTMP"), "Nice [2J]0;xwords.\r") << c.name;
    }
  }
}

// A draft longer than the line limit: the rest stays the draft until all of it was saved.
TEST(Drafts, ADraftLongerThanTheLimitKeepsTheRest) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  dir.write("ONLINE.ORV", "Bob Caller");
  std::string error;
  ASSERT_TRUE(write_draft(drafts.path,
                          Draft{SimClock::START, "Bob Caller", {{"1", false}, {"2", false}, {"3", false}, {"4", false}}},
                          error));
  dir.write("MSGTMP", "The message.\r");
  Session first = call_of({caller("Y"), caller("S")});
  first.args.push_back("-Z3");
  EXPECT_EQ(first.run(), 0);
  EXPECT_THAT(first.to_caller, testing::HasSubstr("The draft has 1 more lines than this message can hold: they stay in the draft."));
  EXPECT_EQ(dir.read("MSGTMP"), "1\r2\r3\r");
  auto d = read_draft(drafts.path, "Bob Caller");
  ASSERT_TRUE(d);
  ASSERT_EQ(d->lines.size(), 1u);
  EXPECT_EQ(d->lines[0].text, "4");
  // Lost before a save: the whole draft stays, what did not fit included.
  ASSERT_TRUE(write_draft(drafts.path, Draft{SimClock::START, "Bob Caller", {{"1", false}, {"2", false}, {"3", false}}}, error));
  Session lost = call_of({caller("Y")});
  lost.args.push_back("-Z2");
  EXPECT_EQ(lost.run(), 2);
  d = read_draft(drafts.path, "Bob Caller");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->lines.size(), 3u);
}

// An open call on a file: the draft is the whole text of the earlier call, file included, so
// putting it back replaces what was loaded instead of adding to it. A draft dated ahead of
// the clock is dated now.
TEST(Drafts, ResumedInAnOpenCallTheFileIsHeldOnce) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  dir.write("ONLINE.ORV", "Bob Caller");
  dir.write("NOTE.TXT", "first\r\nsecond\r\n");
  std::string error;
  ASSERT_TRUE(write_draft(drafts.path,
                          Draft{SimClock::START + 86400 * 365, "Bob Caller", {{"first", false}, {"second", false}, {"third", false}}},
                          error));
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1"}, {caller("Y"), caller("\r"), caller("S"), caller("\r")});
  EXPECT_EQ(s.run(), 2);
  EXPECT_EQ(dir.read("NOTE.TXT"), "first\r\nsecond\r\nthird\r\n");
  char now[32];
  const std::time_t t = SimClock::START;
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(now, sizeof now, "%Y-%m-%d %H:%M", &tm);
  EXPECT_THAT(s.to_caller, testing::HasSubstr(std::string("unfinished message from ") + now + "."));
}

// A UTF-8 file's line holding characters the code page lacks goes into the draft with its own
// bytes, and the resumed draft saves them back: nothing is lost on the way through a dropped
// call. A draft written before lines had their bytes ("U" lines) still reads.
TEST(Drafts, AUtf8LineKeepsItsCharactersThroughADraft) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  dir.write("ONLINE.ORV", "Bob Caller");
  const std::string line = "Price: \xe2\x82\xac" "100 \xe2\x80\x94 caf\xc3\xa9";
  dir.write("NOTE.TXT", line + "\r\n");
  Session lost = remote_session({"NOTE.TXT", "-B38400", "-S1"}, {caller("More.\r")});
  EXPECT_EQ(lost.run(), 2);
  const auto d = read_draft(drafts.path, "Bob Caller");
  ASSERT_TRUE(d);
  ASSERT_EQ(d->lines.size(), 2u);
  EXPECT_EQ(d->lines[0].text, line);
  Session again = remote_session({"NOTE.TXT", "-B38400", "-S1"}, {caller("Y"), caller("\r"), caller("S"), caller("\r")});
  EXPECT_EQ(again.run(), 2);
  EXPECT_EQ(dir.read("NOTE.TXT"), line + "\r\nMore.\r\n");
}

// A draft kept when the text was code page 437 still reads: its lines decoded, a UTF-8
// file's line ("U") taking its own bytes, and the caller's name found under the same file
// name (a code page 437 name kept in its code page 437 form for that).
TEST(Drafts, ADraftOfTheCodePage437FormStillReads) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  dir.write("ONLINE.ORV", "J\x81rgen Caller");  // Jürgen, as the BBS writes it
  EXPECT_EQ(draft_file_name("J\xc3\xbcrgen Caller"), draft_file_name("J\x81rgen Caller"));
  mkdir(drafts.path.substr(0, drafts.path.rfind('/')).c_str(), 0700);
  mkdir(drafts.path.c_str(), 0700);
  const std::string file = drafts.path + "/" + draft_file_name("J\x81rgen Caller");
  {
    std::ofstream out(file, std::ios::binary);
    out << "SCRIVO DRAFT 1\n" << SimClock::START << "\nJ\x81rgen Caller\nHCaf\x82 cr\x8ame\nH20 ?\nU20 \xe2\x82\xac\n";
  }
  chmod(file.c_str(), 0600);
  const auto d = read_draft(drafts.path, "J\xc3\xbcrgen Caller");
  ASSERT_TRUE(d);
  ASSERT_EQ(d->lines.size(), 2u);
  EXPECT_EQ(d->lines[0].text, "Caf\xc3\xa9 cr\xc3\xa8me");
  EXPECT_EQ(d->lines[1].text, "20 \xe2\x82\xac");
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-U1"}, {caller("Y"), caller("\r"), caller("S"), caller("\r")});
  EXPECT_EQ(s.run(), 2);
  EXPECT_EQ(dir.read("NOTE.TXT"), "Caf\xc3\xa9 cr\xc3\xa8me\r\n20 \xe2\x82\xac\r\n");
}

}  // namespace

namespace {

// A draft resumed on the full screen: typing goes on at its end, where the line editor goes
// on, never in front of it.
TEST(Drafts, ResumedOnTheFullScreenTypingGoesOnAtItsEnd) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  dir.write("ONLINE.ORV", "Bob Caller");
  std::string error;
  ASSERT_TRUE(write_draft(drafts.path, Draft{SimClock::START, "Bob Caller", {{"Dropped line one.", false}}}, error));
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-G1", "-F1", "-W80", "-L24"},
                             {caller("Y"), caller(" Tail."), caller("\x1a"), caller("\r"), caller("Q"), caller("Y")});
  s.run();
  EXPECT_EQ(dir.read("NOTE.TXT"), "Dropped line one. Tail.\r\n");
}

}  // namespace
