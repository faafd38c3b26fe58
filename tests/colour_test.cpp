// Colour codes in each BBS's own form: found, shown, counted as no column, typed in both
// editors, kept through the save and the quote, stripped where the call's form is none.
#include "support/test_text.h"

#include "base/call.h"
#include "buffer/line_buffer.h"
#include "handover/quote_text.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "text/colour_codes.h"
#include "text/columns.h"

namespace {

constexpr const char* SYNC_MSGINF = "Bob Caller\r\nAlice Caller\r\nColours\r\n1\r\nGeneral\r\nNO\r\n\r\nCP437\r\n";
constexpr const char* WWIV_MSGINF = "Bob Caller\r\nAlice Caller #1 @0\r\nColours\r\n0\r\nGeneral\r\nNO\r\n";
constexpr const char* RED = "\x1b[0;31;40m";  // a Ctrl-A "r" from normal: red on black

struct FormGuard {
  explicit FormGuard(ColourForm form) { set_text_codes(form); }
  ~FormGuard() { set_text_codes(ColourForm::NONE); }
};

// Each form's codes: what a line shows on an ANSI screen, without one, and in how many columns.
TEST(ColourCodes, EachFormShownCountedAndTakenOut) {
  const struct {
    ColourForm form;
    std::string text;
    std::string ansi;      // normal is "" here
    std::string without;   // what a caller without ANSI sees
  } cases[] = {
      {ColourForm::CTRL_A, "a\x01rb\x01nc", std::string("a") + RED + "bc", "abc"},
      {ColourForm::CTRL_A, "\x01h\x01" "4x", "\x1b[0;1;37;40m\x1b[0;1;37;44mx", "x"},  // high, then a blue background
      {ColourForm::CTRL_A, "\x01!x\x01", "?x?", "?x?"},                                 // no code: "?", never sent
      {ColourForm::HEART, "\x03" "1ab\x03" "0c", "\x1b[0;1;36;40mabc", "abc"},          // WWIV's colour 1 is bright cyan
      {ColourForm::HEART, "\x03x\x03", "??", "??"},
      {ColourForm::PIPE, "|04red|07|99|x", "\x1b[0;31;40mred\x1b[0;37;40m|99|x", "red|99|x"},  // |99 is no code
      {ColourForm::PIPE, "a|1", "a|1", "a|1"},
      {ColourForm::NONE, "a\x01rb", "a\xE2\x98\xBArb", "a\xE2\x98\xBArb"},  // no form: no code, a control shown as its glyph
  };
  for (const auto& c : cases) {
    Paint paint;
    EXPECT_EQ(shown_text(c.text, c.form, true, paint, ""), c.ansi) << c.text;
    EXPECT_EQ(without_codes(c.text, c.form), c.without) << c.text;
    const FormGuard form(c.form);
    EXPECT_EQ(text_columns(c.text), text_columns(c.without)) << c.text;
    for (std::size_t cut = 0; cut <= text_columns(c.without); ++cut) {  // never inside a code
      const std::size_t at = prefix_within_columns(c.text, cut);
      EXPECT_TRUE(at == 0 || code_at(c.text, at - 1, c.form).length <= 1 || c.form == ColourForm::NONE) << c.text;
    }
  }
}

// A quote keeps the codes of the form it is in when the call's text is in it too; otherwise
// they are taken out whole, and no control byte is left.
TEST(ColourCodes, AQuoteKeepsItsOwnFormOnly) {
  const std::string line = "A \x01rred\x01n word, \x03" "1wwiv\x03" "0 and |04pipe\x01\x1b[2J.";
  const struct {
    ColourForm keep;
    std::string quoted;
  } cases[] = {
      {ColourForm::CTRL_A, " > A \x01rred\x01n word, wwiv and |04pipe?[2J.\r\n"},  // Ctrl-A and an ESC is no code
      {ColourForm::HEART, " > A red word, \x03" "1wwiv\x03" "0 and |04pipe[2J.\r\n"},
      {ColourForm::NONE, " > A red word, wwiv and |04pipe[2J.\r\n"},
  };
  for (const auto& c : cases) {
    const FormGuard form(c.keep);
    EXPECT_EQ(quote_of_file(line, false, " > ", c.keep), c.quoted) << static_cast<int>(c.keep);
  }
}

// Synchronet: Ctrl-A and a letter typed in the line editor is a colour on the caller's
// screen and in the file, takes no column in the wrap, and Backspace takes the letter before
// it, not half of it.
TEST(ColourCodes, TypedOnSynchronetSavedAndShown) {
  ScratchDir dir;
  dir.write("MSGINF", SYNC_MSGINF);
  const std::string codes = "\x01r\x01h\x01g\x01n\x01y\x01n\x01" "c\x01n";  // 16 bytes, no column
  Session s = remote_session({"MSGTMP", "-B38400", "-G1"},
                             {caller("A \x01rred\x01n word and xy\x01g\x08z.\r"),
                              caller(codes + std::string(60, 'w') + " wrapped here\r"), caller("\r"), caller("L"), caller("S")});
  EXPECT_EQ(s.run(), 0);
  // xy, green, Backspace: the y goes, the green stays and colours the z.
  EXPECT_EQ(dir.read("MSGTMP"), "A \x01rred\x01n word and x\x01gz.\r\n" + codes + std::string(60, 'w') +
                                    " wrapped\r\nhere\r\n");
  EXPECT_THAT(s.to_caller, testing::HasSubstr(std::string("A ") + RED + "red\x1b[0;1;32m word"));  // normal: the text's colour
  EXPECT_THAT(s.to_caller, testing::Not(testing::HasSubstr("\x01")));
}

// Without ANSI the caller sees the text without its codes, and the file keeps them.
TEST(ColourCodes, ACallerWithoutAnsiSeesNoCodes) {
  ScratchDir dir;
  dir.write("MSGINF", SYNC_MSGINF);
  Session s = remote_session({"MSGTMP", "-B38400", "-G0"},
                             {caller("A \x01rred\x01n word.\r"), caller("\r"), caller("L"), caller("S")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "A \x01rred\x01n word.\r\n");
  EXPECT_THAT(s.to_caller, testing::HasSubstr("001: A red word."));
  EXPECT_THAT(s.to_caller, testing::Not(testing::HasSubstr("\x1b[0;31")));
  EXPECT_THAT(s.to_caller, testing::Not(testing::HasSubstr("\x01")));
}

// WWIV: Ctrl-P and a digit is WWIV's heart code; the quote keeps its codes, and -K0 strips them.
TEST(ColourCodes, WwivHeartCodesTypedAndQuoted) {
  for (const bool stripped : {false, true}) {
    ScratchDir dir;
    dir.write("msginf", WWIV_MSGINF);
    dir.write("quotes.txt", "Alice Caller #1 @0\r\nWed Jan 01 2027\r\n\x03" "1Coloured\x03" "0 text.\r\n");
    Session s;
    s.remote = true;
    s.args = {"msgtmp", "-B38400", "-G1"};
    if (stripped) s.args.push_back("-K0");
    s.script = {caller("\r"), caller(">"), caller("C"), caller("Mine \x10" "2yellow\x10" "0.\r"), caller("\r"), caller("S")};
    EXPECT_EQ(s.run(), 0);
    if (stripped) {
      EXPECT_EQ(dir.read("msgtmp"), " AC> Coloured text.\r\nMine 2yellow0.\r\n");  // -K0: Ctrl-P is no key either
    } else {
      EXPECT_EQ(dir.read("msgtmp"), " AC> \x03" "1Coloured\x03" "0 text.\r\nMine \x03" "2yellow\x03" "0.\r\n");
      EXPECT_THAT(s.to_caller, testing::HasSubstr(" AC> \x1b[0;1;36;40mColoured\x1b[0;1;32m text."));
    }
  }
}

// Pipe codes (-Kpipe): the pipe and its first digit are shown as typed, then taken back for
// the colour when the second makes a code.
TEST(ColourCodes, PipeCodesTypedBecomeTheirColour) {
  ScratchDir dir;
  Session s = remote_session({"NOTE.TXT", "-B38400", "-G1", "-Kpipe"},
                             {caller("a|"), caller("0"), caller("4"), caller("red|99.\r"), caller("\r"), caller("S")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "a|04red|99.\r\n");
  EXPECT_THAT(s.to_caller, testing::HasSubstr("a|0\b\b  \b\b" + std::string("\x1b[0;31;40m") + "red|99."));
}

// The family's own MSGTMP keeps refusing Ctrl-A (its marker), and stores plain text.
TEST(ColourCodes, TheFamilysMsgtmpStaysPlain) {
  ScratchDir dir;
  dir.write("MSGTMP.HDR", "FROM Alice\r\nSUBJ Hello\r\n");
  Session s = remote_session({"MSGTMP", "-B38400", "-Ksync"},
                             {caller("A \x01rred word.\r"), caller("\r"), caller("S")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_THAT(dir.read("MSGTMP"), testing::StartsWith("A rred word."));
}

// The full screen: Ctrl-P shows the colours, a key puts one in at the cursor; the row shows
// it as its colour, the file keeps the code.
TEST(ColourCodes, TheFullScreensChooser) {
  ScratchDir dir;
  dir.write("MSGINF", SYNC_MSGINF);
  Session s = remote_session({"MSGTMP", "-B38400", "-G1", "-L24", "-W80", "-F1"},
                             {caller("A "), caller("\x10"), caller("4"), caller("red"), caller("\x10"), caller("n"), caller(" word"),
              caller("\x1a")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "A \x01n\x01rred\x01n word\r\n");
  EXPECT_THAT(s.to_caller, testing::HasSubstr("\x1b[0;31;40mred"));
  EXPECT_THAT(s.to_caller, testing::HasSubstr(" N  \x1b[0mnormal"));
}

// WWIV's chooser takes every digit WWIV's own editor takes after Ctrl-P, 0 normal; a key that
// chooses nothing closes it and goes in as typing (it was swallowed, the window left open).
TEST(ColourCodes, WwivsChooserTakesEveryDigitAndGivesBackTyping) {
  ScratchDir dir;
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-G1", "-L24", "-W80", "-F1", "-Kwwiv"},
                             {caller("A"), caller("\x10"), caller("2"), caller("b"), caller("\x10"), caller("0"), caller("c"),
                              caller("\x10"), caller(" "), caller("an"), caller("\x1a"), caller("\r")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "A\x03" "2b\x03" "0c an\r\n");
  EXPECT_THAT(s.to_caller, testing::HasSubstr(" 0  \x1b[0mnormal"));
}

}  // namespace

namespace {

// -K sets the form whatever the hand-over says (the family's reply stays plain: Ctrl-A marks
// its MSGTMP); without it the hand-over's BBS decides.
TEST(ColourCodes, TheSwitchChoosesTheForm) {
  const struct {
    const char* name;
    const char* k;  // the switch, or null
    bool family;    // the family's reply in place of Synchronet's MSGINF
    ColourForm form;
  } cases[] = {
      {"Synchronet, no switch", nullptr, false, ColourForm::CTRL_A},
      {"-Kpipe", "-Kpipe", false, ColourForm::PIPE},
      {"-Kwwiv", "-Kwwiv", false, ColourForm::HEART},
      {"-K0", "-K0", false, ColourForm::NONE},
      {"-Ksync in the family's reply", "-Ksync", true, ColourForm::NONE},
      {"the family's reply, no switch", nullptr, true, ColourForm::NONE},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    if (c.family) {
      dir.write("MSGTMP", "The message.\r");
      dir.write("MSGTMP.HDR", "FROM Alice\r\n");
    } else {
      dir.write("MSGINF", SYNC_MSGINF);
    }
    std::vector<std::string> args = {"MSGTMP", "-B38400", "-G1"};
    if (c.k) args.push_back(c.k);
    Session s = remote_session(args, {caller("Mine.\r"), caller("\r"), caller("S")});
    s.run();
    EXPECT_EQ(call.colour_form, c.form) << c.name;
  }
}

// A pipe code is |00 to |23: "|24" is text, shown and kept as typed; "|23" is a colour.
TEST(ColourCodes, APipeCodeAbove23IsText) {
  ScratchDir dir;
  bool shown = false;  // the line as the local screen shows it: "|24" there, "|23" a colour
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S0", "-G1", "-Kpipe"},
                             {caller("a|24b|23c\r"), look([&] {
                                for (int r = 0; r < 25; ++r) shown = shown || screen_row(r).find("001: a|24bc") != std::string::npos;
                              }),
                              caller("\r"), caller("S")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "a|24b|23c\r\n");
  EXPECT_TRUE(shown);
}

}  // namespace

namespace {

// A paragraph's colour goes on past its wraps: on the full screen each row of it begins in the
// colour in force there, its background too.
TEST(ColourCodes, ARowKeepsItsBackgroundAfterAWrap) {
  ScratchDir dir;
  dir.write("MSGINF", SYNC_MSGINF);
  std::string words;
  for (int i = 0; i < 24; ++i) words += "word ";
  Session s = remote_session({"MSGTMP", "-B38400", "-G1", "-L24", "-W80", "-F1"}, {});
  std::size_t before = 0, after = 0;  // what the full screen drew on coming back
  // The line editor's insertion (from the menu) types the code: Ctrl-A 4, a blue background.
  s.script = {caller("x"), caller("\x1b"), wait_ms(600), caller("I"), caller("1\r"), caller("\x01" "4" + words + "\r"),
              caller("\r"), look([&] { before = s.to_caller.size(); }), caller("C"), look([&] { after = s.to_caller.size(); }),
              caller("\x1a")};
  s.run();
  const std::string drawn = s.to_caller.substr(before, after - before);
  const std::size_t second = drawn.find("\x1b[4;1H");
  ASSERT_NE(second, std::string::npos) << drawn;
  const std::string row = drawn.substr(second, drawn.find("word", second) - second);
  EXPECT_NE(row.find(";44m"), std::string::npos) << row;
}

}  // namespace
