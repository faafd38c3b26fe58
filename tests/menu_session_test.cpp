// The menu and the commands around it, in whole local and remote calls: save in both forms,
// the restricted exits, quit, statistics, insert, retype, erase, partial save.
#include "support/test_text.h"
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "buffer/line_buffer.h"
#include "handover/header.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

// The only space stands at column 61, so that is where the line has to break: 60 a's stay above
// and 11 b's move down. Keys sent after this string without an Enter carry on behind the b's.
const std::string WRAPPED = std::string(60, 'a') + " " + std::string(11, 'b');  // 72: "bbbbbbbbbbb" wraps

// The two line ends must stay distinct in the saved reply. A break made by the wrap is written as
// a space and 0x8d, and an Enter as a bare 0x0d.
TEST(Save, RestrictedReplyWritesTheBbsFormAndTheHeaderUpdate) {
  ScratchDir dir;
  dir.write("MSGTMP", "original\r");
  dir.write("MSGTMP.HDR", "FROM Jane Doe\r\nSUBJ Lunch\r\nUSER Bob\r\n");
  Session s;
  s.remote = true;
  s.args = {"MSGTMP", "-B38400"};
  // No Enter follows the wrapped text, so the 29 c's join the 11 b's on the second line, giving 40
  // characters before the first hard line end. The lone Enter on an empty line opens the menu,
  // where S saves without asking for a name.
  s.script = {caller(WRAPPED), caller(std::string(29, 'c') + "\r"), caller("short\r"), caller("\r"), caller("S")};
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), std::string(60, 'a') + " \x8d" + std::string(11, 'b') + std::string(29, 'c') +
                                    "\r" + "short\r");
  // FROM comes back as NEWTO because the reply goes to the original's sender, and SUBJ is carried
  // over as NEWSUBJ. The USER line is not copied.
  EXPECT_EQ(dir.read("MSGTMP.HDR"), "NEWTO Jane Doe\r\nNEWSUBJ Lunch\r\n");
  EXPECT_THAT(s.to_caller, testing::HasSubstr("\r\nSaving ...\r\n"));
  EXPECT_THAT(s.local, testing::HasSubstr("Scrivo down...\n"));
}

TEST(Save, UnrestrictedPlainFileWithTheNameShown) {
  ScratchDir dir;
  Session s;
  // With -S1 the file commands are open, so S asks for a name here instead of saving and ending
  // the call.
  s.args = {"notes.txt", "-S1"};
  // The Enter after S accepts the name offered in brackets, and the Enter after Q takes the
  // default Yes. The same wrap as in a reply is written here as an ordinary CR LF, with the space
  // at the break dropped.
  s.script = {local_keys(WRAPPED), local_keys("end.\r"), local_keys("\r"), local_keys("S"), local_keys("\r"),
              local_keys("Q"), local_keys("\r")};
  // Leaving by Q after a save gives 0; the calls that quit without saving give 1.
  EXPECT_EQ(s.run(), 0);
  // A new file is created under exactly the name given.
  EXPECT_EQ(dir.read("notes.txt"), std::string(60, 'a') + "\r\n" + std::string(11, 'b') + "end.\r\n");
  // Only the display is in capitals: the prompt shows NOTES.TXT while the file on disk keeps its
  // lower-case name.
  EXPECT_THAT(s.local, testing::HasSubstr("Enter filename: [NOTES.TXT] "));
  EXPECT_THAT(s.local, testing::HasSubstr("\nSaving NOTES.TXT...\n"));
  EXPECT_FALSE(dir.exists("NOTES.TXT.HDR"));
}

// A restricted save that fails says so and brings the menu back with the text kept.
TEST(Save, RestrictedSaveThatCannotBeWrittenComesBackToTheMenu) {
  ScratchDir dir;
  // A directory cannot be opened for writing even by root, so this failure does not depend on who
  // runs the test, as permission bits would.
  mkdir("MSGTMP", 0755);  // a directory where the message file should be
  Session s;
  s.args = {"MSGTMP"};
  s.script = {local_keys("text\r"), local_keys("\r"), local_keys("S"), local_keys("Q"), local_keys("Y")};
  EXPECT_EQ(s.run(), 1);  // the caller gave up
  EXPECT_THAT(s.local, testing::HasSubstr("\nCannot open file MSGTMP\n"));
  // Each menu prints this text once: the first before S, the second after the failed save. A third
  // would mean that Q or its answer had been refused.
  EXPECT_EQ(occurrences(s.local, "[C]ontinue"), 2);
}

// A full disk: the caller is told why, tries again once there is room, and the reply is saved.
TEST(Save, FullDiskKeepsTheTextForAnotherTry) {
  ScratchDir dir;
  mkdir("small", 0755);
  // Mounting needs privileges that many test machines do not give, so the test is skipped there
  // and not failed.
  if (mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  {
    // The session opens MSGTMP relative to the working directory, so that has to be inside the
    // small file system. The ScratchDir calls below still name files from the scratch directory's
    // own root, hence their "small/" prefix.
    ASSERT_EQ(chdir("small"), 0);
    dir.write("small/MSGTMP", "the message answered\r");
    // Of the 64 KiB, 60 are taken, leaving at most 4096 bytes. The reply needs 6100, so the first
    // save must run out of room whatever the old message occupies.
    dir.write("small/FILL", std::string(60 * 1024, 'f'));
    Session s;
    s.remote = true;
    s.args = {"MSGTMP", "-B38400"};
    std::vector<Step> script;
    for (int i = 0; i < 100; ++i) script.push_back(caller(std::string(60, 'x') + "\r"));
    script.push_back(caller("\r"));
    script.push_back(caller("S"));
    // This step runs between the two S keys, after the first save has failed, and frees the space
    // for the second. The path is absolute because the working directory is now the mount itself.
    script.push_back(look([&] { unlink((dir.path() + "/small/FILL").c_str()); }));
    script.push_back(caller("S"));
    s.script = script;
    EXPECT_EQ(s.run(), 0);
    EXPECT_THAT(s.to_caller, testing::HasSubstr("Cannot save MSGTMP: No space left on device. The text is still here."));
    // Each line is 60 characters and a CR, so 100 lines make 6100 bytes. The exact size also shows
    // that nothing of the answered message or of the failed attempt is left in the file.
    EXPECT_EQ(dir.read("small/MSGTMP").size(), 100u * 61);
    // The working directory must leave the mount first, or umount would find it busy.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  umount("small");
}

TEST(Quit, RestrictedReplyDeletesTheFilesAndEndsWithCode1) {
  ScratchDir dir;
  dir.write("MSGTMP", "q\r");
  dir.write("MSGTMP.HDR", "FROM x\r\n");
  Session s;
  s.args = {"MSGTMP"};
  // The last Enter answers "(Y-n)" with its default, Yes.
  s.script = {local_keys("\r"), local_keys("Q"), local_keys("\r")};
  EXPECT_EQ(s.run(), 1);
  EXPECT_FALSE(dir.exists("MSGTMP"));
  EXPECT_FALSE(dir.exists("MSGTMP.HDR"));
}

TEST(Quit, AnsweredNoShowsTheMenuAgain) {
  ScratchDir dir;
  dir.write("NOTES.TXT", "keep\r\n");
  Session s;
  s.args = {"NOTES.TXT"};
  // Commands and answers are taken in either case. This call has no -S1 either, yet its file
  // survives the quit, so it is the message file's name and not the restriction that leads to
  // deletion.
  s.script = {local_keys("\r"), local_keys("Q"), local_keys("N"), local_keys("q"), local_keys("y")};
  EXPECT_EQ(s.run(), 1);
  EXPECT_EQ(dir.read("NOTES.TXT"), "keep\r\n");  // nothing deleted for a plain file
  EXPECT_THAT(s.local, testing::HasSubstr("Quit (abort)...are you sure? (Y-n) N\n\n"));
}

TEST(Menu, LayoutByWidthAndRestriction) {
  struct {
    std::vector<std::string> args;
    std::string menu;
  } cases[] = {
      {{"N.TXT", "-S1"},
       "\n[C]ontinue [I]nsert [D]elete [R]ead Re[T]ype [N]ewbuff [S]ave [Q]uit [E]dit\n[M]ove [F]orm [H]elp [!]Stats "
       "[>]Quote [L]oad [A]ppnd [P]rtSve [$]Dir [V]iew\n->  \b \b"},
      {{"N.TXT", "-S1", "-W60"},
       "\n[C]ontinue [I]nsert [D]elete [R]ead \nRe[T]ype [N]ewbuff [S]ave [Q]uit [E]dit\n[M]ove [F]orm [H]elp "
       "[!]Stats [>]Quote \n[L]oad [A]ppnd [P]rtSve [$]Dir [V]iew\n->  \b \b"},
      {{"N.TXT"},
       "\n[C]ontinue [I]nsert [D]elete [R]ead Re[T]ype [N]ewbuff [S]ave [Q]uit [E]dit\n[M]ove [F]orm [H]elp [!]Stats "
       "[>]Quote \n->  \b \b"},
  };
  // The argument counts 2, 3 and 1 differ, so they serve as labels for a failing case. The
  // expected menu is joined to "minutes left." so that nothing may be printed between the two.
  for (auto& c : cases) {
    ScratchDir dir;
    Session s;
    s.args = c.args;
    s.script = {local_keys("\r")};
    s.run();
    EXPECT_THAT(s.local, testing::HasSubstr("minutes left." + c.menu)) << c.args.size();
  }
}

TEST(Menu, RefusedKeysAreErasedAndFileCommandsRefusedWhenRestricted) {
  ScratchDir dir;
  Session s;
  s.args = {"N.TXT"};
  // X is no command and L needs -S1, so both leave the menu waiting. C then returns to typing, and
  // "b" is added after the "a" already there.
  s.script = {local_keys("a\r"), local_keys("\r"), local_keys("x"), local_keys("L"), local_keys("c"),
              local_keys("b\r"), local_keys("\r")};
  s.run();
  // A refused key is echoed in capitals and wiped with backspace, space, backspace; the accepted C
  // is followed by a line end instead.
  EXPECT_THAT(s.local, testing::HasSubstr("->  \b \bX\b \bL\b \bC\n"));
  EXPECT_EQ(buffer_text_lines(), "a\nb\n");
}

TEST(Stats, HeaderFieldsAndChanges) {
  ScratchDir dir;
  dir.write("MSGTMP.HDR", "FROM jane doe\r\nTO Bob\r\nDATE 01 Jan 27\r\nSUBJ Lunch\r\n");
  Session s;
  s.args = {"MSGTMP", "-Z100"};
  // Each "!" asks for a subject and then a recipient. In the second round "ab" is refused as too
  // short and the empty answer keeps the recipient, so the values from the first round must
  // survive.
  s.script = {local_keys("hi\r"), local_keys("\r"), local_keys("!"), local_keys("re: dinner\r"),
              local_keys("mARY aNN\r"), local_keys("!"), local_keys("ab\r"), local_keys("\r")};
  s.run();
  // With -Z100 and the one line "hi" in the buffer, 99 lines remain.
  EXPECT_THAT(s.local, testing::HasSubstr("Filename: MSGTMP\n30 minutes remaining\n99 lines remaining\nOriginal msg from jane "
                         "doe\nOriginal msg to Bob\nOriginal msg date: 01 Jan 27\nSubject:\n Lunch\nNew SUBJ:\n -> "));
  EXPECT_EQ(call.header.subject.view(), "Re: dinner");  // "ab" was too short to replace it
  // Each word of a name gets a capital and the rest in small letters, whereas the subject keeps
  // its second word as typed.
  EXPECT_EQ(call.header.recipient.view(), "Mary Ann");
}

TEST(Commands, InsertRetypeEraseAndContinue) {
  ScratchDir dir;
  dir.write("N.TXT", "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
  Session s;
  s.args = {"N.TXT"};
  // Line numbers follow the buffer as it changes. The insertion makes six lines and moves "three"
  // from 3 to 4, which is why T is given 4. Insertion then accepts only 1 to 6, so text after the
  // last line has to be added with C.
  s.script = {local_keys("\r"),
              local_keys("I"), local_keys("2\r"), local_keys("new\r"), local_keys("\r"),           // before line 2
              local_keys("T"), local_keys("4\r"), local_keys("\x14THREE\r"), local_keys("\r"),  // retype 4
              local_keys("I"), local_keys("7\r"),                                                  // n + 1: aborted
              local_keys("C"), local_keys("six\r"), local_keys("\r")};
  s.run();
  EXPECT_EQ(buffer_text_lines(), "one\nnew\ntwo\nTHREE\nfour\nfive\nsix\n");
  EXPECT_THAT(s.local, testing::HasSubstr("\n(Inserting)"));
  EXPECT_THAT(s.local, testing::HasSubstr("Begin insertion at line # (1-6): 7\nAborted"));
  EXPECT_THAT(s.local, testing::HasSubstr("\nReType line:"));
}

TEST(Commands, EraseAndPartialSave) {
  ScratchDir dir;
  dir.write("N.TXT", "one\r\ntwo\r\nthree\r\n");
  Session s;
  s.args = {"N.TXT", "-S1"};
  // An empty answer means something different at each prompt: as the last line it repeats the
  // first (2 to 2), as the file name it takes the current one and brings the warning, and as the
  // first line it aborts. After N it confirms the erasing.
  s.script = {local_keys("\r"), local_keys("P"), local_keys("PART.TXT\r"), local_keys("2\r"), local_keys("\r"),
              local_keys("P"), local_keys("\r"), local_keys("\r"),
              local_keys("N"), local_keys("\r"), local_keys("fresh\r"), local_keys("\r")};
  s.run();
  EXPECT_EQ(dir.read("PART.TXT"), "two\r\n");
  EXPECT_THAT(s.local, testing::HasSubstr("Save line (1-3) #2-#2"));
  EXPECT_THAT(s.local, testing::HasSubstr("\nWARNING: Same as current filename.\n"));
  EXPECT_THAT(s.local, testing::HasSubstr("Save line (1-3) #\nAborted\n"));
  EXPECT_EQ(buffer_text_lines(), "fresh\n");
}

}  // namespace

namespace {

// W at the menu: "Find:", then "Replace with:" (nothing: the lines are only listed), the lines
// the matches are on with their numbers, then "Replace all N?" — one change for Z; a phrase
// the wrap broke is found and replaced, and its paragraph wraps again.
TEST(Menu, FindAndReplaceFromTheMenu) {
  const std::string typed = "the cat sat\r" "a dog\r" "CAT food\r";
  // The wrap falls between "brown" and "fox", so the match lies on two lines and both are listed.
  // Once replaced, "red cat" fits on the first line and only "jumps" is left for the second.
  const std::string phrase = std::string("word ") + "word word word word word word word word word word word word brown fox jumps";
  const struct {
    const char* name;
    std::string text;  // typed, each line ending in Enter
    std::string keys;  // after W
    std::string lines;  // the buffer at the end
    std::vector<std::string> shown;
  } cases[] = {
      {"only listed", typed, "cat\r\r", "the cat sat\na dog\nCAT food\n", {"Find: cat\nReplace with: \n001: the cat sat\n003: CAT food\n"}},
      {"replaced", typed, "cat\rdog\rY", "the dog sat\na dog\ndog food\n", {"003: CAT food\nReplace all 2? (Y-n) Y\n2 replaced.\n"}},
      {"refused", typed, "cat\rdog\rN", "the cat sat\na dog\nCAT food\n", {"Replace all 2? (Y-n) N"}},
      {"undone with Z", typed, "cat\rdog\rY\rZ", "the cat sat\na dog\nCAT food\n", {"The last change is undone."}},
      {"not there", typed, "cow\rdog\r", "the cat sat\na dog\nCAT food\n", {"String not found."}},
      {"across a wrap", phrase + "\r", "BROWN FOX\rred cat\rY",
       "word word word word word word word word word word word word word red cat\njumps\n", {"001: word", "002: fox jumps"}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    Session s;
    s.args = {"N.TXT"};
    s.script = {local_keys(c.text), local_keys("\r"), local_keys("W"), local_keys(c.keys), local_keys("\r")};
    s.run();
    EXPECT_EQ(buffer_text_lines(), c.lines) << c.name;
    for (const std::string& shown : c.shown) EXPECT_THAT(strip_ansi(s.local), testing::HasSubstr(shown)) << c.name;
  }
}

// N at the listing's "More? (Y-n)" stops it, and nothing is replaced.
TEST(Menu, FindsListingStopsAtMore) {
  ScratchDir dir;
  std::string typed, lines;
  for (int i = 1; i <= 40; ++i) {
    typed += "cat " + std::to_string(i) + "\r";
    lines += "cat " + std::to_string(i) + "\n";
  }
  Session s;
  // Ten rows hold nine listed lines and the "More?" prompt.
  s.args = {"N.TXT", "-L10"};
  s.script = {local_keys(typed), local_keys("\r"), local_keys("W"), local_keys("cat\rdog\r"), local_keys("N"), local_keys("\r")};
  s.run();
  std::string shown = strip_ansi(s.local);
  shown = shown.substr(std::min(shown.size(), shown.find("Find: cat")));  // the listing, not the typing
  EXPECT_THAT(shown, testing::HasSubstr("009: cat 9\nMore? (Y-n)"));  // a screen's lines, then the one prompt
  // The first and last positions agree only when there is one prompt; the check above has already
  // ruled out none.
  EXPECT_EQ(shown.find("More?"), shown.rfind("More?")) << shown;
  EXPECT_THAT(shown, testing::Not(testing::HasSubstr("010: cat 10")));
  EXPECT_THAT(shown, testing::Not(testing::HasSubstr("Replace all")));
  EXPECT_EQ(buffer_text_lines(), lines);
}

}  // namespace
