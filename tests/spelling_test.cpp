// The spelling check with Debian's American English dictionary: suggestions taken, a word
// typed, the case kept, skip all, quoted lines left alone, a missing dictionary, and the
// check of the full screen.
#include "support/test_text.h"

#include "base/call.h"
#include "shell/spelling.h"
#include "spell/dictionary.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

// The key that takes suggestion `wanted` for `word`, as the dictionary orders them.
std::string key_for(const std::string& word, const std::string& wanted) {
  std::string why;
  const auto d = Dictionary::open("en_US", why);
  const auto list = d ? d->suggest(word) : std::vector<std::string>{};
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == wanted) return std::string(1, static_cast<char>('1' + i));
  return "?";
}

Session spelling_call(std::vector<std::string> extra, std::vector<Step> script) {
  std::vector<std::string> args = {"NOTE.TXT", "-B38400", "-S1"};
  args.insert(args.end(), extra.begin(), extra.end());
  script.insert(script.end(), {caller("S"), caller("\r"), caller("Q"), caller("Y")});
  return remote_session(args, std::move(script));
}

// A typo's near misses are what is offered; a word with none gets all Hunspell finds (its
// n-gram search), and a word added is known after it either way.
TEST(Spelling, NearMissesFirstThenEverything) {
  std::string why;
  const auto d = Dictionary::open("en_US", why);
  ASSERT_TRUE(d) << why;
  const struct {
    const char* word;
    std::vector<std::string> offered;
  } cases[] = {
      {"definately", {"definitely"}},       // not "determinately, effeminately, ..." as well
      {"recieve", {"receive", "relieve"}},  // nor "reverie"
      {"Recieve", {"Receive", "Relieve"}},
      {"kwik", {"wiki"}},                   // no near miss: the n-gram search's
      {"xyzzyq", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(d->suggest(c.word), c.offered) << c.word;
  d->add("Scrivo");
  EXPECT_TRUE(d->knows("Scrivo"));
  EXPECT_FALSE(d->knows("Scrivio"));
  EXPECT_EQ(d->suggest("Scrivio"), std::vector<std::string>{"Scrivo"});
}

// The affixes the near misses come from: an n-gram line of the file's own goes (one that
// only begins like it stays), and the search is off at the end.
TEST(Spelling, AffixesWithoutNgramSuggestions) {
  EXPECT_EQ(without_ngram_suggestions("SET UTF-8\nMAXNGRAMSUGS 4\r\nMAXNGRAMSUGSX 1\nTRY abc"),
            "SET UTF-8\nMAXNGRAMSUGSX 1\nTRY abc\nMAXNGRAMSUGS 0\n");
  EXPECT_EQ(without_ngram_suggestions(""), "MAXNGRAMSUGS 0\n");
}

TEST(Spelling, WordsAndCase) {
  const std::string line = "Don't stop, caf\xc3\xa9 r2d2 l'eau -- ok";
  const std::vector<WordAt> words = words_of(line);
  ASSERT_EQ(words.size(), 5u);  // r2d2 is no word to check
  EXPECT_EQ(words[0].word, "Don't");
  EXPECT_EQ(words[2].word, "caf\xc3\xa9");
  EXPECT_EQ(words[3].word, "l'eau");
  EXPECT_EQ(words[4].at, line.find("ok"));
  EXPECT_EQ(in_the_case_of("Qick", "quick"), "Quick");
  EXPECT_EQ(in_the_case_of("QICK", "quick"), "QUICK");
  EXPECT_EQ(in_the_case_of("qick", "quick"), "quick");
  EXPECT_TRUE(quoted_line(" AC> some words"));
  EXPECT_TRUE(quoted_line(" > some words"));
  EXPECT_FALSE(quoted_line("a > b"));
}

// Each unknown word in its line with the dictionary's suggestions; a number takes one (in the
// word's case), R takes a typed word, S skips, A skips it everywhere, Q stops.
TEST(Spelling, TheDialogue) {
  ScratchDir dir;
  Session s = spelling_call({}, {caller("Teh qick brown fox\r"), caller("xqzv and xqzv again\r"), caller(" AC> qoted wrod\r"),
                                 caller("\r"), caller("K"), caller("R"), caller("the\r"), caller(key_for("qick", "quick")),
                                 caller("A"), caller("\r")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("001: Teh qick brown fox\r\n     ^^^\r\n"));
  EXPECT_THAT(s.to_caller, testing::HasSubstr("[R]eplace, [S]kip, skip [A]ll, [Q]uit, or 1-"));
  EXPECT_EQ(occurrences(s.to_caller, "002: xqzv and xqzv again\r\n     ^^^^\r\n"), 1);  // A: asked once
  EXPECT_EQ(dir.read("NOTE.TXT"), "The quick brown fox\r\nxqzv and xqzv again\r\n AC> qoted wrod\r\n");
  EXPECT_THAT(s.to_caller, testing::HasSubstr("Spelling checked."));
}

TEST(Spelling, ATypedReplacementAndQuit) {
  ScratchDir dir;
  Session s = spelling_call({}, {caller("Qick wrod here\r"), caller("\r"), caller("K"), caller("R"), caller("swift\r"),
                                 caller("Q"), caller("\r")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "Swift wrod here\r\n");  // the case of the word replaced; Q left "wrod"
  EXPECT_EQ(s.to_caller.find("Spelling checked."), std::string::npos);
}

TEST(Spelling, AMissingDictionaryIsSaidAndNothingElse) {
  for (const char* lang : {"-Dxx_XX", "-D../etc/passwd"}) {
    ScratchDir dir;
    Session s = spelling_call({lang}, {caller("Teh words\r"), caller("\r"), caller("K"), caller("\r")});
    EXPECT_EQ(s.run(), 0) << lang;
    EXPECT_THAT(s.to_caller, testing::HasSubstr("No spelling check: ")) << lang;
    EXPECT_EQ(dir.read("NOTE.TXT"), "Teh words\r\n") << lang;
  }
}

// A replacement that would make the line longer than a line holds is refused (it once made
// a line of 140 columns, which no save or screen expects).
TEST(Spelling, AReplacementLongerThanTheLineHoldsIsRefused) {
  ScratchDir dir;
  const std::string line = std::string(60, 'a') + " wrod end";
  Session s = spelling_call({}, {caller(line + "\r"), caller("\r"), caller("K"), caller("S"), caller("R"),
                                 caller(std::string(70, 'b') + "\r"), caller("\r")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("The line has no room for that."));
  EXPECT_EQ(dir.read("NOTE.TXT"), line + "\r\n");
}

// A replacement is typed under the call's rules: in the family's restricted form what is not
// ASCII never gets in (a suggestion that could not be typed is refused the same way).
TEST(Spelling, AReplacementIsTypedUnderTheCallsRules) {
  ScratchDir dir;
  dir.write("MSGTMP", "Quoted\r");
  dir.write("MSGTMP.HDR", "FROM Alice\r\n");
  Session s = remote_session({"MSGTMP", "-B38400", "-U1"},
                             {caller("the xqzv end\r"), caller("\r"), caller("K"), caller("R"), caller("caf\xc3\xa9\r"), caller("S")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "the caf end\r");
}

// Ctrl-R on the full screen: the same check, then the full screen again.
TEST(Spelling, CtrlROnTheFullScreen) {
  ScratchDir dir;
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-G1", "-F1", "-L24", "-W80"},
                             {caller("the qick end"), caller("\x12"), caller(key_for("qick", "quick")), caller("\x1a"), caller("\r")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "the quick end\r\n");
}

}  // namespace

namespace {

// The suggestion rows fit the caller's width: a row ends between suggestions, never inside one.
TEST(Spelling, SuggestionRowsBreakBetweenSuggestions) {
  const std::vector<std::string> words = {"sentence", "sentences", "sentient", "seventeen", "sent", "scent"};
  EXPECT_EQ(suggestion_rows(words, 79), "1 sentence  2 sentences  3 sentient  4 seventeen  5 sent  6 scent");
  EXPECT_EQ(suggestion_rows(words, 40), "1 sentence  2 sentences  3 sentient\n4 seventeen  5 sent  6 scent");
  EXPECT_EQ(suggestion_rows(words, 35), "1 sentence  2 sentences  3 sentient\n4 seventeen  5 sent  6 scent");
  EXPECT_EQ(suggestion_rows(words, 34), "1 sentence  2 sentences\n3 sentient  4 seventeen  5 sent\n6 scent");
  EXPECT_EQ(suggestion_rows({}, 79), "No suggestions.");
}

}  // namespace
