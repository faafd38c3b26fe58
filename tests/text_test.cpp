// Every character kept: widths and clusters, the characters a caller types, word wrap at
// every width with wide characters, a UTF-8 file's round trip, the screen and the spy's frames.
#include "support/test_text.h"

#include "base/call.h"
#include "base/text_ops.h"
#include "base/utf8.h"
#include "console/ansi.h"
#include "console/render.h"
#include "console/screen.h"
#include "platform/spy_protocol.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "text/columns.h"
#include "text/cp437.h"

namespace {

const std::string WIDE = "\xe4\xb8\xad";          // 中
const std::string EMOJI = "\xf0\x9f\x98\x80";     // 😀
const std::string ACUTE = "\xcc\x81";             // a combining acute accent
const std::string ZWJ = "\xe2\x80\x8d";           // the zero-width joiner
const std::string FAMILY = "\xf0\x9f\x91\xa8" + ZWJ + "\xf0\x9f\x91\xa9";  // 👨‍👩
const std::string FLAG = "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa";             // 🇩🇪
const std::string EURO = "\xe2\x82\xac";
const std::string EM_DASH = "\xe2\x80\x94";

TEST(Columns, EachCharacterItsWidth) {
  const struct {
    uint32_t cp;
    int columns;
  } cases[] = {
      {'a', 1},    {0x01, 1},   // a control shows as the PC's glyph
      {0xE9, 1},   {0x20AC, 1}, {0x2014, 1},
      {0x4E2D, 2}, {0x1F600, 2}, {0xFF21, 2}, {0xAC00, 2},  // CJK, emoji, fullwidth, Hangul
      {0x0301, 0}, {0x200D, 0}, {0xFE0F, 0},               // a mark, the joiner, a selector
  };
  for (const auto& c : cases) EXPECT_EQ(char_columns(c.cp), c.columns) << std::hex << c.cp;
  // Every glyph of code page 437 fills one column: its text is measured as it always was.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(char_columns(cp437_code_point(static_cast<uint8_t>(b))), 1) << b;
  EXPECT_EQ(text_columns("caf" + std::string("e") + ACUTE), 4u);
  EXPECT_EQ(text_columns(WIDE + EMOJI + "x"), 5u);
  EXPECT_EQ(text_columns("a\xff" "b"), 3u);  // a malformed byte shows as "?"
}

// A line is broken only between grapheme clusters: a letter keeps its marks, a joined emoji
// and a flag stay whole, CR LF is one.
TEST(Columns, ClustersAreNeverSplit) {
  const struct {
    std::string text;
    std::size_t end;
    std::size_t columns;
  } cases[] = {
      {"e" + ACUTE + "x", 3, 1}, {FAMILY + "x", FAMILY.size(), 4}, {FLAG + "x", FLAG.size(), 2},
      {"\r\nx", 2, 2},           {WIDE + "x", 3, 2},               {"\xff" "x", 1, 1},
  };
  for (const auto& c : cases) {
    std::size_t cols = 0;
    EXPECT_EQ(next_cluster(c.text, 0, cols), c.end) << c.text;
    EXPECT_EQ(cols, c.columns) << c.text;
  }
  EXPECT_EQ(prefix_within_columns("ab" + WIDE + "c", 3), 2u);  // the wide one does not fit in 1
  EXPECT_EQ(prefix_within_columns("ab" + WIDE + "c", 4), 5u);
  EXPECT_EQ(prefix_within_columns("e" + ACUTE + "e" + ACUTE, 1), 3u);
  EXPECT_EQ(prefix_within_bytes(WIDE + WIDE, 4), 3u);
}

// Every cut takes at least a character (a byte that is none counts as one), whatever the
// bytes: a loop that cuts a line with these always ends. A cluster wider than the room is cut
// between its characters, and no row is shown wider than the window.
TEST(Columns, EveryCutTakesAtLeastACharacter) {
  std::string chain = "\xf0\x9f\x91\xa8";
  for (int i = 0; i < 60; ++i) chain += ZWJ + "\xf0\x9f\x91\xa9";  // one cluster of 121 columns
  const struct {
    const char* name;
    std::string text;
    std::size_t bytes_at_320;   // prefix_within_bytes(text, 320)
    std::size_t within_10_columns;
  } cases[] = {
      {"stray continuation bytes", std::string(400, '\x95'), 320, 10},
      {"a lead byte with nothing after it", std::string(400, '\xe2'), 320, 10},
      {"a character across the cut", std::string(319, 'a') + WIDE, 319, 10},
      {"a character that ends at the cut", std::string(317, 'a') + WIDE + "b", 320, 10},
      {"a four-byte character after stray bytes", std::string(318, '\x95') + EMOJI, 318, 10},
      {"a cluster wider than the room", chain, 319, 4 + 4 * 7 + 3},  // five emoji and a joiner
      {"a letter under 400 marks", "e" + [] { std::string m; for (int i = 0; i < 400; ++i) m += ACUTE; return m; }(), 319, 801},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(prefix_within_bytes(c.text, 320), c.bytes_at_320) << c.name;
    EXPECT_EQ(prefix_within_columns(c.text, 10), c.within_10_columns) << c.name;
    EXPECT_GT(prefix_within_columns(c.text, 1), 0u) << c.name;
    EXPECT_EQ(prefix_within_bytes(c.text, 0), 0u) << c.name;
    const std::vector<std::size_t> starts = row_starts(c.text, 20);
    for (std::size_t k = 0; k < starts.size(); ++k) {
      const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : c.text.size();
      EXPECT_LT(starts[k], end) << c.name;
      EXPECT_LE(text_columns(std::string_view(c.text).substr(starts[k], end - starts[k])), 20u) << c.name;
    }
  }
}

// What a UTF-8 caller types is what he sees and what is saved, whatever the character; a
// code page 437 caller is shown the closest form of each.
TEST(Utf8Caller, EveryKindOfCharacterIsKept) {
  const struct {
    const char* name;
    std::string typed;
    std::string saved;
    std::string cp437;  // what a code page 437 caller reading it is sent
  } cases[] = {
      {"wide", "x " + WIDE + WIDE, "x " + WIDE + WIDE, "x ??"},
      {"combining", "cafe" + ACUTE, "cafe" + ACUTE, "caf\x82"},
      {"emoji", "ok " + EMOJI + " " + FAMILY + " " + FLAG, "ok " + EMOJI + " " + FAMILY + " " + FLAG, "ok ? ?? ??"},
      {"beyond code page 437", "20 " + EURO + " " + EM_DASH + " \xe2\x80\x9cq\xe2\x80\x9d \xc4\x93",
       "20 " + EURO + " " + EM_DASH + " \xe2\x80\x9cq\xe2\x80\x9d \xc4\x93", "20 ? - \"q\" e"},
      {"malformed", "a\xff" "b\xc3" "c\xe2\x82", "abc", "abc"},
      {"a C1 control", "a\xc2\x9b" "b", "ab", "ab"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    Session typed = remote_session({"NOTE.TXT", "-B38400", "-S1", "-U1"},
                                   {caller(c.typed + "\r"), caller("\r"), caller("S"), caller("\r"), caller("Q"), caller("Y")});
    EXPECT_EQ(typed.run(), 0) << c.name;
    EXPECT_EQ(dir.read("NOTE.TXT"), c.saved + "\r\n") << c.name;
    EXPECT_THAT(typed.to_caller, testing::HasSubstr("001: " + c.saved)) << c.name;  // the echo
    Session read = remote_session({"NOTE.TXT", "-B38400", "-S1", "-U0"},
                                  {caller("\r"), caller("R"), caller("Q"), caller("Y")});
    read.run();
    EXPECT_THAT(read.to_caller, testing::HasSubstr("001: " + c.cp437 + "\r\n")) << c.name;
  }
}

// Backspace takes the last character with the marks on it, and as many columns as it filled.
TEST(Utf8Caller, BackspaceTakesAWholeCharacter) {
  ScratchDir dir;
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-U1"},
                             {caller("a" + WIDE + "\b" + "e" + ACUTE + "\bb\r"), caller("\r"), caller("S"), caller("\r"),
                              caller("Q"), caller("Y")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "ab\r\n");
  EXPECT_THAT(s.to_caller, testing::HasSubstr(WIDE + "\b \b\b \b"));  // two columns erased
}

// The restricted rules keep their meaning for characters: where 8Dh is no line break any
// printable character is taken, in the family's form none beyond ASCII; controls and spaces
// other than " " never.
TEST(Utf8Caller, RestrictedRulesHoldForEveryCharacter) {
  const std::string typed = "a" + EURO + WIDE + "e" + ACUTE + "\xc2\xa0" "\xe2\x80\x8b" "b";  // NBSP, ZWSP
  {
    ScratchDir dir;
    dir.write("MSGINF", "Bob\r\nAlice\r\nSubj\r\n1\r\nArea\r\nNO\r\n\r\nUTF-8\r\n");
    Session s = remote_session({"MSGTMP", "-B38400", "-U1"}, {caller(typed + "\r"), caller("\r"), caller("S")});
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(dir.read("MSGTMP"), "a" + EURO + WIDE + "e" + ACUTE + "b\r\n");
  }
  ScratchDir dir;
  dir.write("MSGTMP", "Quoted\r");
  Session s = remote_session({"MSGTMP", "-B38400", "-U1"}, {caller(typed + "\r"), caller("\r"), caller("S")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), "aeb\r");  // the family's form: ASCII only, as ever
}

// Word wrap at every width from 32 to 80 with wide characters, marks and emoji among the
// words: no line is wider than its prompt leaves room for, none is broken inside a character
// or a word, and the words come back in order.
TEST(Wrap, WideCharactersAtEveryWidth) {
  std::string paragraph;
  const std::string words[] = {"plain", WIDE + WIDE + WIDE, "caf" + std::string("e") + ACUTE, EMOJI + "x",
                               FAMILY,  "a" + WIDE,         EURO + EM_DASH,                  WIDE};
  for (int i = 0; i < 60; ++i) paragraph += (i ? " " : "") + words[i % 8];
  paragraph += ".";  // a sentence's end: Enter ends the paragraph even at the margin
  for (int width = 32; width <= 80; ++width) {
    ScratchDir dir;
    Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-U1", "-W" + std::to_string(width)},
                               {caller(paragraph + "\r"), caller("\r"), caller("S"), caller("\r"), caller("Q"), caller("Y")});
    ASSERT_EQ(s.run(), 0) << width;
    std::string joined;
    for (const std::string& line : text_lines(dir.read("NOTE.TXT"))) {
      if (line.empty()) continue;
      EXPECT_LE(text_columns(line), static_cast<std::size_t>(width - 6)) << width << ": " << line;
      EXPECT_TRUE(is_utf8_text(line) || text_columns(line) == line.size()) << width;
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, paragraph) << width;
  }
}

// A UTF-8 file holding every kind of character comes back byte for byte, whoever saves it,
// and a line longer than 80 columns of wide characters is broken between them.
TEST(Utf8Files, EveryKindOfCharacterRoundTrips) {
  const std::string file = "wide " + WIDE + WIDE + " emoji " + EMOJI + " " + FAMILY + " " + FLAG + "\r\n" +
                           "marks cafe" + ACUTE + " na\xc3\xafve " + EURO + " " + EM_DASH + "\r\n" +
                           "controls kept\tas typed\r\n";
  for (const char* charset : {"-U0", "-U1"}) {
    ScratchDir dir;
    dir.write("NOTE.TXT", file);
    Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", charset},
                               {caller("\r"), caller("S"), caller("\r"), caller("Q"), caller("Y")});
    EXPECT_EQ(s.run(), 0) << charset;
    EXPECT_EQ(dir.read("NOTE.TXT"), file) << charset;
  }
  std::string long_line;
  for (int i = 0; i < 50; ++i) long_line += WIDE;  // 100 columns
  ScratchDir dir;
  dir.write("NOTE.TXT", long_line + "\r\n");
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-U1"},
                             {caller("\r"), caller("S"), caller("\r"), caller("Q"), caller("Y")});
  EXPECT_EQ(s.run(), 0);
  std::string first;
  for (int i = 0; i < 40; ++i) first += WIDE;
  EXPECT_EQ(dir.read("NOTE.TXT"), first + "\r\n" + long_line.substr(first.size()) + "\r\n");
}

// The local screen and the spy's frames hold the characters: a wide one fills two cells and
// is drawn once; a terminal that is not UTF-8 gets "?" for each cell.
TEST(Screen, WideCharactersFillTwoCellsAndTravelInFrames) {
  std::string shown;
  fresh_program(&shown);
  video_init(1, 0);
  ansi_write("a" + WIDE + "e" + ACUTE + "\x01" + EURO);
  EXPECT_EQ(screen_row_text(0), "a" + WIDE + "e\x01" + EURO);  // the mark takes no cell
  EXPECT_EQ(cell_at(2, 0).ch, CELL_WIDE_TAIL);
  ansi_write("\x1b[1;3Hz");  // written over the second half: the first goes too
  EXPECT_EQ(screen_row_text(0), "a z" + std::string("e\x01") + EURO);
  Frame frame = frame_of(screen);
  bool bell = true;
  Frame back;
  ASSERT_TRUE(decode_frame(encode_frame(frame, false), back, bell));
  EXPECT_EQ(back.cells, frame.cells);
  std::string utf8, ascii;
  render_frame(nullptr, back, 80, 25, true, utf8);
  render_frame(nullptr, back, 80, 25, false, ascii);
  EXPECT_THAT(utf8, testing::HasSubstr("a z" + std::string("e\xe2\x98\xba") + EURO));  // \x01 as the PC's glyph
  EXPECT_THAT(ascii, testing::HasSubstr("a ze??"));
  ansi_write("\x1b[1;1H" + std::string(79, 'x') + WIDE);  // no room in the last column: the next line
  EXPECT_EQ(screen_row_text(1), WIDE);
  utf8.clear(), ascii.clear();
  render_frame(nullptr, frame_of(screen), 80, 25, true, utf8);
  render_frame(nullptr, frame_of(screen), 80, 25, false, ascii);
  EXPECT_THAT(utf8, testing::HasSubstr("\x1b[2;1H" + WIDE + " "));  // drawn once, not once a cell
  EXPECT_THAT(ascii, testing::HasSubstr("\x1b[2;1H?? "));
}

}  // namespace

namespace {

// The runs of plain text that typing, the echo and the screen take at a stretch end exactly at
// the first byte that is not printable ASCII, any of them, wherever it falls in the sixteen or
// eight bytes measured at once, and whatever follows it.
TEST(PrintableRuns, EndAtTheFirstByteThatIsNotPrintable) {
  for (int b = 0; b < 256; ++b) {
    if (b >= 0x20 && b <= 0x7E) continue;
    const auto bad = static_cast<unsigned char>(b);
    for (std::size_t at = 0; at < 40; ++at) {
      for (const unsigned char after : {0x20, 0x00, 0xFF, 0x7E}) {
        std::string text(at, 'a');
        text += static_cast<char>(bad);
        text += std::string(9, static_cast<char>(after));
        EXPECT_EQ(printable_ascii_run(text), at) << "byte " << int(bad) << " at " << at;
        EXPECT_EQ(ascii_run(text), bad < 0x80 ? text.size() - (after >= 0x80 ? 9 : 0) : at) << int(bad) << " at " << at;
      }
    }
  }
  EXPECT_EQ(printable_ascii_run(std::string(100, '~')), 100u);
  EXPECT_EQ(printable_ascii_run(" !/09:@AZ[`az{}~"), 16u);
}

// A UTF-8 caller's output passes as it is up to the first control or C2h, wherever it falls,
// whatever bytes beyond ASCII come before it.
TEST(PrintableRuns, AUtf8CallersRunEndsAtAControlOrC2) {
  const unsigned char filler[] = {'a', 0xC3, 0xA9, 0x7F, 0x80, 0x9F, 0xFF, 0x20, 0xE2, 0x82, 0xAC, 0xA0};
  for (int b = 0; b < 256; ++b) {
    const bool stops = b < 0x20 || b == 0xC2;
    for (std::size_t at = 0; at < 40; ++at) {
      for (const unsigned char after : {0x00, 0xC2, 0x78}) {
        std::string text;
        for (std::size_t k = 0; k < at; ++k) text += static_cast<char>(filler[k % sizeof filler]);
        text += static_cast<char>(b);
        text += std::string(9, static_cast<char>(after));
        EXPECT_EQ(utf8_plain_run(text), stops ? at : after == 0x78 ? text.size() : at + 1) << "byte " << b << " at " << at;
      }
    }
  }
}

}  // namespace
