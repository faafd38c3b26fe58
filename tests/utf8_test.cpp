// Callers on UTF-8 terminals: one character one key, Unicode inside, UTF-8 both ways; the
// terminal asked with -U2; one charset a saved file.
#include "support/test_text.h"

#include "base/call.h"
#include "base/call_scoped.h"
#include "comm/cursor_report.h"
#include "comm/keys.h"
#include "text/columns.h"
#include "text/cp437.h"
#include "platform/key_decoder.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

// "Café crème": the accents survive, Backspace takes a whole character, a character split
// across reads is joined, and the caller sees UTF-8.
TEST(Utf8Caller, OneCharacterOneKeyAndUtf8Back) {
  ScratchDir dir;
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-U1"},
                        {caller("Caf\xc3"), caller("\xa9 cr\xc3\xa8me x\xc3\xa9\b\bx\r"), caller("\r"), caller("S"),
                         caller("\r"), caller("Q"), caller("Y")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "Caf\xc3\xa9 cr\xc3\xa8me x\r\n");  // a plain file by a UTF-8 caller: UTF-8
  EXPECT_THAT(s.to_caller, testing::HasSubstr("Caf\xc3\xa9"));
  EXPECT_THAT(s.to_caller, testing::Not(testing::HasSubstr("Caf\x82")));
}

// A restricted caller types characters above 127 where 8Dh is no line break (a hand-over),
// and not in the family's own BBS form, where it is.
TEST(Utf8Caller, RestrictedCallsTakeHighCharactersWhere8DhIsNoLineBreak) {
  {
    ScratchDir dir;
    dir.write("MSGTMP", "Quoted\r");
    Session s = remote_session({"MSGTMP", "-B38400", "-U1"}, {caller("Caf\xc3\xa9\r"), caller("\r"), caller("S")});
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(dir.read("MSGTMP"), "Caf\r");  // the family's form: refused as ever
  }
  ScratchDir dir;
  dir.write("MSGINF", "Bob\r\nAlice\r\nSubj\r\n1\r\nArea\r\nNO\r\n");
  Session s = remote_session({"MSGTMP", "-B38400"}, {caller("Caf\x82 \xdb\xff\r"), caller("\r"), caller("S")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "Caf\x82 \xdb\r\n");  // a code page 437 caller: 128..254 taken, 255 not
}

TEST(Utf8Caller, KeysFromBytes) {
  struct {
    const char* name;
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"Ascii", "ab", "ab"},
      {"TwoBytes", "\xc3\xa9", "\xc3\xa9"},
      {"ThreeBytesInTheCodePage", "\xe2\x96\x88", "\xe2\x96\x88"},  // a full block
      {"NotInTheCodePage", "\xe2\x82\xac", "\xe2\x82\xac"},       // the euro sign: kept
      {"StrayContinuation", "\xa9x", "x"},
      {"BrokenOff", "\xc3x", "x"},
      {"Overlong", "\xc0\xaf", ""},
      {"NeverALeadByte", "\xff", ""},
  };
  for (const auto& c : cases) {
    begin_call();  // a fresh call: the lines an earlier one left freed with it
    std::string keys;
    for (const char b : c.bytes)
      if (const uint32_t k = utf8_key(static_cast<uint8_t>(b))) append_utf8(keys, k);
    EXPECT_EQ(keys, c.keys) << c.name;
  }
  begin_call();  // a fresh call: the lines an earlier one left freed with it
}

// -U2 asks the terminal where the cursor went after "é".
TEST(Utf8Caller, TheTerminalIsAsked) {
  struct {
    const char* name;
    std::vector<Step> answer;
    bool utf8;
  } cases[] = {
      {"Column2IsUtf8", {caller("\x1b[5;2R")}, true},
      {"Column3IsCodePage437", {caller("\x1b[5;3R")}, false},
      {"NoAnswerIsCodePage437", {wait_ms(1500)}, false},
      {"GarbageIsCodePage437", {caller("xyz\x1b[;R")}, false},
      {"LateIsCodePage437", {wait_ms(1500), caller("\x1b[5;2R")}, false},
  };
  for (auto& c : cases) {
    ScratchDir dir;
    std::vector<Step> script = c.answer;
    script.push_back(caller("\xc3\xa9\r"));
    Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-G1", "-U2"}, script);
    s.run();
    EXPECT_EQ(s.to_caller.rfind("\r\xc3\xa9\x1b[6n", 0), 0u) << c.name;  // the probe comes first
    EXPECT_EQ(call.settings.charset, c.utf8 ? 1 : 0) << c.name;
  }
  ScratchDir dir;
  Session plain = remote_session({"NOTE.TXT", "-B38400", "-S1", "-U2"}, {});  // no ANSI: nothing asked
  plain.run();
  EXPECT_THAT(plain.to_caller, testing::Not(testing::HasSubstr("\x1b[6n")));
  EXPECT_EQ(call.settings.charset, 0);
}

// The cursor report is picked out of whatever else the caller sends: the bytes around it are
// keys, and a report that never ends is cut off and handed on whole.
TEST(Utf8Caller, TheCursorReportLeavesTheCallersKeys) {
  const struct {
    const char* name;
    std::string bytes;
    bool done;
    int column;
    std::string keys;
  } cases[] = {
      {"alone", "\x1b[5;2R", true, 2, ""},
      {"typed after it", "\x1b[1;2RHello", true, 2, ""},  // the rest is never fed: still unread
      {"typed before it", "Hi\x1b[5;3R", true, 3, "Hi"},
      {"an Alt key before it", "\x1b" "x\x1b[5;2R", true, 2, "\x1b" "x"},
      {"an arrow before it", "\x1b[A\x1b[5;2R", true, 2, "\x1b[A"},
      {"no column", "\x1b[;R", true, 0, ""},
      {"never ends", "\x1b[1;" + std::string(40, '1'), true, 0, "\x1b[1;" + std::string(28, '1')},
      {"no answer yet", "ab\x1b[5", false, 0, "ab\x1b[5"},
  };
  for (const auto& c : cases) {
    CursorReport report;
    for (const char b : c.bytes)
      if (!report.done()) report.feed(static_cast<uint8_t>(b));
    EXPECT_EQ(report.done(), c.done) << c.name;
    EXPECT_EQ(report.column(), c.column) << c.name;
    EXPECT_EQ(report.keys(), c.keys) << c.name;
  }
  // In a call: what came with the answer, before and after it, is typed text.
  for (const char* answer : {"\x1b[1;2RHello\r", "Hel\x1b[1;2Rlo\r"}) {
    ScratchDir dir;
    Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-G1", "-U2"}, {caller(answer), caller("\r"), caller("S"),
                                                                       caller("\r"), caller("Q"), caller("Y")});
    EXPECT_EQ(s.run(), 0) << answer;
    EXPECT_EQ(call.settings.charset, 1) << answer;
    EXPECT_EQ(dir.read("NOTE.TXT"), "Hello\r\n") << answer;
  }
}

// A UTF-8 file loaded in an open call stays UTF-8; MSGINF's "UTF-8" means a UTF-8 file.
TEST(Utf8Files, OneCharsetAFile) {
  {
    ScratchDir dir;
    dir.write("NOTE.TXT", "Caf\xc3\xa9\r\n");
    Session s = remote_session({"NOTE.TXT", "-B38400", "-S1"}, {caller("\r"), caller("S"), caller("\r"), caller("Q"),
                                                         caller("Y")});
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(dir.read("NOTE.TXT"), "Caf\xc3\xa9\r\n");
  }
  // MSGINF's "UTF-8" is how the BBS stores the message, whatever the caller's terminal: a
  // code page 437 caller's "é" is saved as UTF-8 too, never lost.
  const struct {
    const char* charset;
    const char* typed;
    int caller_charset;
  } callers[] = {{"-U1", "Caf\xc3\xa9\r", 1}, {"-U0", "Caf\x82\r", 0}, {"-B38400", "Caf\x82\r", 0}};
  for (const auto& c : callers) {
    ScratchDir dir;
    dir.write("MSGINF", "Bob\r\nAlice\r\nCr\xc3\xa8me\r\n1\r\nArea\r\nNO\r\n\r\nUTF-8\r\n");
    Session s = remote_session({"MSGTMP", "-B38400", c.charset}, {caller(c.typed), caller("\r"), caller("S")});
    EXPECT_EQ(s.run(), 0) << c.charset;
    EXPECT_EQ(call.settings.charset, c.caller_charset) << c.charset;
    EXPECT_EQ(dir.read("MSGTMP"), "Caf\xc3\xa9\r\n") << c.charset;
    EXPECT_EQ(dir.read("result.ed"), "0\nCr\xc3\xa8me\nScrivo 1.06\n") << c.charset;
  }
  EXPECT_TRUE(is_utf8_text("Caf\xc3\xa9"));
  EXPECT_FALSE(is_utf8_text("Caf\x82"));
  EXPECT_FALSE(is_utf8_text("plain"));
}

// One decoder for the caller's keys, the SysOp's keys and files: each rule of well-formed
// UTF-8 holds in all three. The characters come through whole; the code page 437 form is
// what a code page 437 reader is given ("?" where it has nothing close).
TEST(Utf8Decoder, TheRulesHoldForKeysAndFilesAlike) {
  const struct {
    const char* name;
    std::string bytes;
    std::string chars;
    std::string cp437;
  } cases[] = {
      {"ascii", "ab", "ab", "ab"},
      {"two bytes", "\xc3\xa9", "\xc3\xa9", "\x82"},
      {"three bytes", "\xe2\x96\x88", "\xe2\x96\x88", "\xdb"},
      {"four bytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "?"},
      {"the last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf", "?"},
      {"the first three-byte", "\xe0\xa0\x80", "\xe0\xa0\x80", "?"},
      {"just below the surrogates", "\xed\x9f\xbf", "\xed\x9f\xbf", "?"},
      {"broken off by ascii", "\xc3x", "x", "x"},
      {"broken off after two of three", "\xe2\x82x", "x", "x"},
      {"broken off by a lead byte", "\xe2\xc3\xa9", "\xc3\xa9", "\x82"},
      {"a stray continuation", "\xa9x", "x", "x"},
      {"overlong two bytes", "\xc0\xaf" "\xc1\xbf", "", ""},
      {"overlong three bytes", "\xe0\x83\x87", "", ""},
      {"overlong three bytes of a slash", "\xe0\x80\xaf", "", ""},
      {"overlong four bytes", "\xf0\x80\x80\xaf", "", ""},
      {"a high surrogate", "\xed\xa0\x80", "", ""},
      {"a low surrogate", "\xed\xbf\xbf", "", ""},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "", ""},
      {"never a lead byte", "\xf5\x80\x80\x80" "\xff\xfe\xf8", "", ""},
      {"cut off at the end", "ok\xe2\x82", "ok", "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_to_cp437(c.bytes), c.cp437) << c.name << " (to code page 437)";
    // A file is UTF-8 only when all of it is well-formed; else code page 437, byte for byte.
    EXPECT_EQ(decoded_text(c.bytes) == c.bytes, c.chars == c.bytes) << c.name << " (a file)";
    begin_call();  // a fresh call: the lines an earlier one left freed with it
    std::string keys;
    for (const char b : c.bytes)
      if (const uint32_t k = utf8_key(static_cast<uint8_t>(b))) append_utf8(keys, k);
    EXPECT_EQ(keys, c.chars) << c.name << " (the caller)";
    KeyDecoder decoder;
    std::vector<DosKey> got;
    for (const char b : c.bytes) decoder.feed(static_cast<uint8_t>(b), 0, got);
    std::string sysop;
    for (const DosKey& k : got) append_utf8(sysop, k.ch);
    EXPECT_EQ(sysop, c.chars) << c.name << " (the SysOp)";
  }
  begin_call();  // a fresh call: the lines an earlier one left freed with it
  EXPECT_FALSE(is_utf8_text("Caf\xe0\x83\x87"));  // an overlong form is no UTF-8 file
  EXPECT_FALSE(is_utf8_text("\xed\xa0\x80"));
}

// The charset a loaded file is taken to be, seen in what an unchanged save writes back and
// what a code page 437 caller is shown: well-formed UTF-8 is UTF-8, whatever it holds;
// anything else is code page 437 and stays so, whoever saves it.
TEST(Utf8Files, TheCharsetOfALoadedFileIsKept) {
  const struct {
    const char* name;
    std::string bytes;
    const char* shown;  // to a code page 437 caller
  } cases[] = {
      {"utf-8 the code page has", "Caf\xc3\xa9\r\n", "Caf\x82"},
      {"utf-8 beyond the code page", "Price: \xe2\x82\xac" "100 \xe2\x80\x94 na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac caf\xc3\xa9\r\n",
       "Price: ?100 - na\x8bve ?? caf\x82"},  // the closest forms: "-" for the dash, "?" where none is close
      {"code page 437", "Caf\x82 \xdb\r\n", "Caf\x82 \xdb"},
      {"an overlong form is no utf-8", "Caf\xe0\x83\x87\r\n", "Caf\xe0\x83\x87"},
      {"ascii", "plain\r\n", "plain"},
  };
  for (const auto& c : cases)
    for (const char* charset : {"-U0", "-U1"}) {
      ScratchDir dir;
      dir.write("NOTE.TXT", c.bytes);
      Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", charset},
                            {caller("\r"), caller("R"), caller("S"), caller("\r"), caller("Q"), caller("Y")});
      EXPECT_EQ(s.run(), 0) << c.name << charset;
      EXPECT_EQ(dir.read("NOTE.TXT"), c.bytes) << c.name << charset;
      if (std::string(charset) == "-U0") {
        EXPECT_THAT(s.to_caller, testing::HasSubstr(std::string("001: ") + c.shown)) << c.name;
      }
    }
}

// A line the caller changed is saved as it now reads; every other line comes back byte for
// byte, the characters the code page lacks included. Nothing is ever encoded twice.
TEST(Utf8Files, UntouchedLinesComeBackByteForByte) {
  const std::string kept = "Price: \xe2\x82\xac" "100 \xe2\x80\x94 na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac caf\xc3\xa9";
  const std::string longer = std::string(70, 'x') + " \xe2\x80\x9cquoted\xe2\x80\x9d words that wrap past the end";
  ScratchDir dir;
  dir.write("NOTE.TXT", kept + "\r\n" + "second \xe2\x82\xac\r\n" + longer + "\r\n");
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-U1"},
                        {caller("\r"), caller("D"), caller("2\r"), caller("\r"), caller("I"), caller("2\r"), caller("new \xe2\x82\xac\r"),
                         caller("\r"), caller("S"), caller("\r"), caller("Q"), caller("Y")});
  EXPECT_EQ(s.run(), 0);
  const std::string saved = dir.read("NOTE.TXT");
  EXPECT_EQ(saved.rfind(kept + "\r\n", 0), 0u) << saved;
  EXPECT_THAT(saved, testing::HasSubstr("\r\nnew \xe2\x82\xac\r\n"));  // typed and kept
  EXPECT_EQ(saved.find("second"), std::string::npos);
  EXPECT_THAT(saved, testing::HasSubstr("\xe2\x80\x9cquoted\xe2\x80\x9d"));  // a wrapped line's pieces
  EXPECT_EQ(saved.find("\xce\x93"), std::string::npos);  // no "Γ": nothing decoded as code page 437 and encoded
  EXPECT_TRUE(is_utf8_text(saved));
}

// What a code page 437 reader is given for a character: the glyph, else the closest form by
// Unicode's own classes and decompositions, else "?"; a combining mark gives nothing.
TEST(Cp437Closest, TheGlyphElseTheClosestFormElseAQuestionMark) {
  const struct {
    uint32_t cp;
    uint8_t cp437;
  } cases[] = {
      {'A', 'A'},       {0xE9, 0x82},     // é is in the code page
      {0x2591, 0xB0},   {0xBD, 0xAB},     // ░ and ½ too
      {0x2014, '-'},    {0x2013, '-'},    // em and en dash
      {0x201C, '"'},    {0x201D, '"'},    {0x201E, '"'},  // curly double quotes
      {0x2018, '\''},   {0x2019, '\''},   // curly single quotes: don’t
      {0x0113, 'e'},    {0x0100, 'A'},    {0x0148, 'n'},  // ē Ā ň: the letter without its accent
      {0x00A0, 0xFF},   {0x2009, ' '},    // no-break space is in the code page; a thin one is a space
      {0xFF21, 'A'},    // fullwidth A: its compatibility form
      {0x0301, 0},      // a combining acute accent shows nothing of its own
      {0x20AC, '?'},    {0x65E5, '?'},    {0x1F600, '?'},  // €, 日, an emoji: nothing close
  };
  for (const auto& c : cases) EXPECT_EQ(cp437_closest(c.cp), c.cp437) << std::hex << c.cp;
  // A letter and its mark typed apart are the one letter they compose to.
  EXPECT_EQ(utf8_to_cp437("cafe\xcc\x81"), "caf\x82");
  // At the edges: a UTF-8 file keeps a UTF-8 caller's dash and quotes, and a decomposed "é";
  // a code page 437 file gets their closest forms.
  ScratchDir dir;
  dir.write("NOTE.TXT", "cafe\xcc\x81 \xe2\x80\x94 ok\r\n");
  dir.write("OLD.TXT", "caf\x82\r\n");
  const std::string typed = "\xe2\x80\x9cHi\xe2\x80\x9d \xe2\x80\x94 don\xe2\x80\x99t";
  for (const char* file : {"NOTE.TXT", "OLD.TXT"}) {
    Session s = remote_session({file, "-B38400", "-S1", "-U1"},
                          {caller(typed + "\r"), caller("\r"), caller("S"), caller("\r"), caller("Q"), caller("Y")});
    EXPECT_EQ(s.run(), 0);
  }
  EXPECT_EQ(dir.read("NOTE.TXT"), "cafe\xcc\x81 \xe2\x80\x94 ok\r\n" + typed + "\r\n");
  EXPECT_EQ(dir.read("OLD.TXT"), "caf\x82\r\n\"Hi\" - don't\r\n");
}

// A code page 437 caller answering a UTF-8 caller's text in a UTF-8 message: shown in its
// closest forms, quoted and saved with every character kept; a long line wraps by characters,
// never inside one.
TEST(Utf8Files, ACodePage437CallerQuotesAUtf8TextWhole) {
  ScratchDir dir;
  dir.write("MSGINF", "Bob Caller\r\nAlice Caller\r\nCaf\xc3\xa9\r\n1\r\nGeneral\r\nNO\r\n\r\nUTF-8\r\n");
  std::string wide;
  for (int i = 0; i < 70; ++i) wide += "\xc3\xa9";  // 70 characters, 140 bytes
  std::string day;  // 50 wide characters, 100 columns: 37 fit behind the prefix
  for (int i = 0; i < 50; ++i) day += "\xe6\x97\xa5";
  dir.write("QUOTES.TXT", "Caf\xc3\xa9 \xe2\x80\x94 20 \xe2\x82\xac, \xe6\x97\xa5\xe6\x9c\xac\r\n" + wide + " word\r\n" + day + "\r\n");
  Session s = remote_session({"MSGTMP", "-B38400"}, {caller("\r"), caller(">"), caller("S")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(call.settings.charset, 0);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("001:  AC> Caf\x82 - 20 ?, ??\r\n"));
  EXPECT_EQ(dir.read("MSGTMP"), " AC> Caf\xc3\xa9 \xe2\x80\x94 20 \xe2\x82\xac, \xe6\x97\xa5\xe6\x9c\xac\r\n AC> " + wide +
                                    " word\r\n AC> " + day.substr(0, 37 * 3) + "\r\n AC> " + day.substr(37 * 3) + "\r\n");
}

// A character with nothing close in the code page is saved as "?", and the caller is told so
// once in the call, however often he saves.
TEST(Utf8Caller, ACharacterSavedAsAQuestionMarkIsSaidOnce) {
  ScratchDir dir;
  dir.write("NOTE.TXT", "Caf\x82\r\n");  // a code page 437 file stays one
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-U1"},
                        {caller("20 \xe2\x82\xac\r"), caller("\r"), caller("S"), caller("\r"), caller("S"), caller("\r"),
                         caller("Q"), caller("Y")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "Caf\x82\r\n20 ?\r\n");
  EXPECT_EQ(occurrences(s.to_caller, "Some characters were saved as ?"), 1);
  ScratchDir plain;
  plain.write("NOTE.TXT", "x\r\n");
  Session none = remote_session({"NOTE.TXT", "-B38400", "-S1", "-U1"},
                           {caller("caf\xc3\xa9 \xe2\x80\x94\r"), caller("\r"), caller("S"), caller("\r"), caller("Q"),
                            caller("Y")});
  none.run();
  EXPECT_EQ(plain.read("NOTE.TXT"), "x\r\ncaf\x82 -\r\n");
  EXPECT_EQ(occurrences(none.to_caller, "saved as ?"), 0);  // é is there, the dash has its "-"
}

}  // namespace

namespace {

// A UTF-8 caller's reply through a hand-over is saved in the hand-over's charset: code page
// 437 unless MSGINF says the BBS stores UTF-8, whatever the caller's terminal speaks.
TEST(Utf8Caller, AHandOverReplyIsSavedInTheHandOversCharset) {
  const struct {
    const char* name;
    const char* charset_line;  // MSGINF's eighth line
    std::string saved;
  } cases[] = {
      {"no charset said", "", "caf\x82 -\r\n"},
      {"CP437", "CP437", "caf\x82 -\r\n"},
      {"UTF-8", "UTF-8", "caf\xc3\xa9 \xe2\x80\x94\r\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("MSGINF", std::string("Bob Caller\r\nAlice Caller\r\nLunch\r\n1\r\nGeneral\r\nNO\r\n\r\n") +
                            c.charset_line + "\r\n");
    Session s = remote_session({"MSGTMP", "-B38400", "-U1"}, {caller("caf\xc3\xa9 \xe2\x80\x94\r"), caller("\r"), caller("S")});
    EXPECT_EQ(s.run(), 0) << c.name;
    EXPECT_EQ(dir.read("MSGTMP"), c.saved) << c.name;
  }
}

}  // namespace
