// The prompt editor: each case types keys into a fresh editor and checks the line, what was
// echoed (pieces joined), and whether the prompt returned by itself.
#include "support/test_text.h"

#include "edit/line_editor.h"

#include <vector>
#include "text/colour_codes.h"
#include "text/cp437.h"
#include "base/utf8.h"
#include "buffer/line_buffer.h"
#include "base/edit_keys.h"

namespace {

// One row of the table: the keys, and what the editor should hold and send afterwards. Texts are
// code page 437 bytes; type() converts them for the editor and converts its results back before
// the comparison. RunsAsKeysAreTaken reuses the rows but sets two editors against each other, so
// it reads only the name, options, prefill and keys.
struct EditCase {
  const char* name;
  LineEditorOptions options;
  std::string prefill;  // the template at the start
  std::string keys;
  std::string line;
  std::string echo;
  bool returned;  // by auto-return (or the yes/no key) before the keys ran out, or by Enter
};

struct Typed {
  std::string echo;
  bool returned = false;
  std::string line;
};

// Keys and text as a code page 437 caller types and sees them: the bytes 80h..FFh are the
// code page's characters.
uint32_t cp437_key(char k) {
  // char may be signed, so 80h would turn negative and pass the < 0x80 test; the cast keeps it at
  // 128. Values below 80h go through unchanged, which leaves Enter, backspace and the Ctrl keys as
  // control codes.
  const auto b = static_cast<uint8_t>(k);
  return b < 0x80 ? b : cp437_code_point(b);
}

Typed type(const LineEditorOptions& o, const std::string& prefill, const std::string& keys) {
  Typed r;
  std::string echo;
  // The constructor already writes to echo: a prefill shows up there before any key, as the row
  // with "abcd" and no keys expects.
  LineEditor e(o, cp437_to_utf8(prefill), echo);
  for (const char k : keys) {
    const auto outcome = e.key(cp437_key(k), echo);
    // Keys after a return stay untyped: "cq" with a one-key limit gives "C", and the q never
    // reaches the editor.
    if (outcome == LineEditor::FULL || outcome == LineEditor::ENTER) {
      r.returned = true;
      break;
    }
  }
  r.echo = utf8_to_cp437(echo);
  r.line = utf8_to_cp437(e.line());
  return r;
}

LineEditorOptions opts(uint8_t max_len, uint8_t mode, bool upper = false, bool auto_return = false) {
  LineEditorOptions o;
  o.max_len = max_len;
  o.mode = mode;
  o.upper_case = upper;
  o.auto_return = auto_return;
  return o;
}

class Editor : public testing::TestWithParam<EditCase> {};

TEST_P(Editor, Keys) {
  const EditCase& c = GetParam();
  const Typed r = type(c.options, c.prefill, c.keys);
  EXPECT_EQ(r.line, c.line);
  EXPECT_EQ(r.echo, c.echo);
  EXPECT_EQ(r.returned, c.returned);
}

const std::string K72 = std::string(72, 'k');
// These options return at two lengths: a line typed from empty stops at 72, while a prefilled one
// runs to 73, so "word" takes 69 more keys.
const auto TEXT73 = opts(73, INPUT_TEXT, false, true);
const auto ONE_KEY = opts(1, INPUT_TEXT, true, true);
const auto DIGITS5 = opts(5, INPUT_DIGITS);

// Restricted text drops Esc and the bytes from 80h up, so a, 1Bh, 80h, FFh, ~ leaves "a~"; the row
// without the flag keeps both Esc and 80h.
LineEditorOptions restricted_text() {
  auto o = opts(10, INPUT_TEXT);
  o.restricted = true;
  return o;
}
LineEditorOptions msgtmp_text() {
  auto o = opts(10, INPUT_TEXT);
  o.msgtmp = true;
  return o;
}
LineEditorOptions masked() {
  auto o = opts(10, INPUT_ANY);
  o.masked = true;
  return o;
}

const EditCase EDIT_CASES[] = {
    {"TextLineReturnsAt72", TEXT73, "", K72 + "z", K72, K72, true},
    {"PrefilledReturnsAt73", TEXT73, "word", std::string(69, 'k') + "z", "word" + std::string(69, 'k'),
     "word" + std::string(69, 'k'), true},
    {"PrefillLongerThanMaxLenIsKeptWhole", opts(3, INPUT_TEXT, false, true), "abcd", "", "abcd", "abcd", false},
    {"PrefillAsLongAsMaxLenStillWaits", opts(3, INPUT_TEXT, false, true), "abc", "", "abc", "abc", false},
    {"OneKeyReturnsAtOnceUpperCased", ONE_KEY, "", "cq", "C", "C", true},
    {"OneKeyEnterIsEmpty", ONE_KEY, "", "\r", "", "", true},
    {"OneKeyTabIsASpace", ONE_KEY, "", "\t", " ", " ", true},
    {"OneKeyCtrlTReturnsEmpty", ONE_KEY, "", "\x14", "", "", true},
    {"OneKeyCtrlVReturnsEmpty", ONE_KEY, "", "\x16", "", "", true},
    {"OneKeyCtrlZReturnsEmpty", ONE_KEY, "", "\x1a", "", "", true},
    {"OneKeyCtrlUWXYDoNothing", ONE_KEY, "", "\x15\x17\x18\x19", "", "", false},
    {"MaxLenZeroAcceptsNothing", opts(0, INPUT_TEXT), "", "abc", "", "", false},
    {"LengthRuleWithoutAutoReturn", opts(3, INPUT_TEXT), "", "abcd", "abc", "abc", false},
    {"Backspace", opts(10, INPUT_TEXT), "", "ab\bc\x7f\b\b", "", "ab\b \bc\b \b\b \b", false},
    {"TabInDigitsMode", DIGITS5, "", "1\t", "1    ", "1    ", false},
    {"TabStopsAtTheLimit", opts(4, INPUT_TEXT), "", "a\t", "a   ", "a   ", false},
    {"DigitsOnly", DIGITS5, "", "1a2-3", "123", "123", false},
    {"RefusedKeys", opts(10, INPUT_ANY), "", std::string("a\x03\x0b\x11\x13\x01" "b", 7), "a\x01" "b", "a?b", false},  // a control echoed as its glyph
    {"CtrlARefusedForMsgtmp", msgtmp_text(), "", "a\x01" "b", "ab", "ab", false},
    {"RestrictedTextRefusesEscAndHighBytes", restricted_text(), "", "a\x1b\x80\xff~", "a~", "a~", false},
    {"UnrestrictedTextTakesThem", opts(10, INPUT_TEXT), "", "a\x1b\x80", "a\x1b\x80", "a?\x80", false},
    {"PersonName", opts(36, INPUT_PERSON_NAME), "", " jOHN sMITH-jONES x", "John Smith-Jonesx", "John Smith-Jonesx",
     false},
    {"PersonNameDotCapitalises", opts(36, INPUT_PERSON_NAME), "", "j.r.", "J.R.", "J.R.", false},
    {"TitleAllowsDigitsAndSpaces", opts(20, INPUT_TITLE), "", " the 2 cats", "The 2 Cats", "The 2 Cats", false},
    {"FileMask", opts(20, INPUT_FILE_MASK), "", "a*.t?t.x\\:", "A*.T?TX", "A*.T?TX", false},
    {"PathMask", opts(20, INPUT_PATH_MASK), "", "c:\\dir\\*.*.", "C:\\DIR\\*.*", "C:\\DIR\\*.*", false},
    {"FileNameOneDot", opts(20, INPUT_FILE_NAME), "", "a.b.c*", "A.BC", "A.BC", false},
    {"Alpha", opts(10, INPUT_ALPHA), "", "a1 b", "a b", "a b", false},
    {"Alnum", opts(10, INPUT_ALNUM), "", "a1 b!", "a1 b", "a1 b", false},
    {"YesNo", opts(1, INPUT_YES_NO, true, true), "", "xn", "N", "N", true},
    {"YesNoKeyNoEcho", opts(1, INPUT_YES_NO_KEY, true, true), "", "ay", "Y", "", true},
    {"Capitalised", opts(10, INPUT_CAPITALISED), "", "re: \x01x", "Re: x", "Re: x", false},
    {"PhoneMarks", opts(12, INPUT_PHONE), "", "5551234567", "5551234567", "555-123-4567", false},
    {"PhoneBackspaceEatsTheDash", opts(12, INPUT_PHONE), "", "555\b", "55", "555-\b \b\b \b", false},
    {"DateMarks", opts(10, INPUT_DATE), "", "122326", "122326", "12/23/26", false},
    {"EnterReturns", opts(10, INPUT_TEXT), "", "ab\rcd", "ab", "ab", true},
    {"CtrlZErasesTheLastWord", opts(20, INPUT_TEXT), "", "one two\x1a", "one", "one two\b \b\b \b\b \b\b \b", false},
    {"CtrlZOnTrailingSpacesOnly", opts(20, INPUT_TEXT), "", "one  \x1a", "one", "one  \b \b\b \b", false},
    {"CtrlTErasesAll", opts(20, INPUT_TEXT), "", "ab\x14", "", "ab\b \b\b \b", false},
    {"CtrlYRestoresAWordAndItsSpace", opts(20, INPUT_TEXT), "", "one two\x1a\x19", "one two",
     "one two\b \b\b \b\b \b\b \b two", false},
    {"CtrlWRestoresTheSpaceAndWord", opts(20, INPUT_TEXT), "", "one two\x1a\x17", "one two",
     "one two\b \b\b \b\b \b\b \b two", false},
    {"CtrlWWithoutASpaceLeftDoesNothing", opts(20, INPUT_TEXT), "", "one two\b\b\x17", "one t",
     "one two\b \b\b \b", false},
    {"CtrlYAfterPartialErase", opts(20, INPUT_TEXT), "", "one two\b\b\x19", "one two", "one two\b \b\b \bwo", false},
    {"CtrlXOneCharacter", opts(20, INPUT_TEXT), "", "one two\b\b\x18", "one tw", "one two\b \b\b \bw", false},
    {"PrefillEditedWithTemplateKeys", opts(20, INPUT_TEXT), "hello world", "\x14\x17\x17", "hello world",
     "hello world" + []{ std::string s; for (int i = 0; i < 11; ++i) s += "\b \b"; return s; }() + "hello world",
     false},
    {"CtrlVInsertsIntoTheTemplate", opts(20, INPUT_TEXT), "ab", "\b\x16\x19", "a b", "ab\b \b b", false},
    {"CtrlURemovesFromTheTemplate", opts(20, INPUT_TEXT), "abc", "\b\b\x15\x19", "ac", "abc\b \b\b \bc", false},
};
INSTANTIATE_TEST_SUITE_P(Table, Editor, testing::ValuesIn(EDIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The next key in bytes from i, i moved past it: a code page 437 byte, or a UTF-8 caller's
// character; false for bytes his decoder drops.
bool next_key(const std::string& bytes, std::size_t& i, bool utf8, uint32_t& key) {
  if (utf8) return next_utf8_char(bytes, i, key);
  key = cp437_key(bytes[i++]);
  return true;
}

// The bytes typed a key at a time and taken in runs where the prompt loop takes them
// (take_run), the rest a key at a time: the same line, echo, template and return.
void expect_runs_as_keys(const char* name, const LineEditorOptions& options, const std::string& prefill,
                         const std::string& bytes, bool utf8) {
  std::string by_keys_echo, run_echo;
  LineEditor by_keys(options, prefill, by_keys_echo);
  LineEditor in_runs(options, prefill, run_echo);
  bool returned_by_keys = false, returned_in_runs = false;
  for (std::size_t i = 0; i < bytes.size() && !returned_by_keys;) {
    uint32_t key = 0;
    if (!next_key(bytes, i, utf8, key)) continue;
    const auto outcome = by_keys.key(key, by_keys_echo);
    returned_by_keys = outcome == LineEditor::FULL || outcome == LineEditor::ENTER;
  }
  for (std::size_t i = 0; i < bytes.size() && !returned_in_runs;) {
    LineEditor::Outcome outcome = LineEditor::IGNORED;
    std::size_t n = in_runs.take_run(std::string_view(bytes).substr(i), run_echo, outcome);
    if (n == 0) {
      uint32_t key = 0;
      std::size_t next = i;
      if (next_key(bytes, next, utf8, key)) outcome = in_runs.key(key, run_echo);
      n = next - i;
    }
    i += n;
    returned_in_runs = outcome == LineEditor::FULL || outcome == LineEditor::ENTER;
  }
  EXPECT_EQ(in_runs.line(), by_keys.line()) << name;
  EXPECT_EQ(run_echo, by_keys_echo) << name;
  EXPECT_EQ(in_runs.template_text(), by_keys.template_text()) << name;
  EXPECT_EQ(returned_in_runs, returned_by_keys) << name;
}

// What has arrived is taken in runs where it is plain text (take_run) and a key at a time
// where not, as the prompt loop takes it: the same line, echo, template and return as typed
// a key at a time, for every case above.
TEST(Editor, RunsAsKeysAreTaken) {
  std::vector<EditCase> cases(std::begin(EDIT_CASES), std::end(EDIT_CASES));
  const std::string long_text(100, 'w');
  // Runs past the limit, with and without auto-return, over templates shorter and longer
  // than the text, and with the control keys between runs.
  cases.push_back({"PastTheLimit", opts(20, INPUT_TEXT), "", long_text + "\r", "", "", true});
  cases.push_back({"PastTheLimitAutoReturn", opts(20, INPUT_TEXT, false, true), "", long_text, "", "", true});
  cases.push_back({"OverALongerTemplate", opts(60, INPUT_TEXT), std::string(50, 't'), "abc def\r", "", "", true});
  cases.push_back({"BeyondAShortTemplate", opts(60, INPUT_TEXT), "tt", "abc def ghi\x08\x08x\r", "", "", true});
  cases.push_back({"ATemplateAtItsMost", opts(79, INPUT_TEXT), std::string(300, 'm'), "zz\r", "", "", true});
  for (const EditCase& c : cases) expect_runs_as_keys(c.name, c.options, cp437_to_utf8(c.prefill), c.keys, false);
}

// The line keeps the real keys while the echo gets one mask character for each. '!' to '*' is 21h
// to 2Ah, ten codes, and only the range is checked because no fixed sequence is expected.
TEST(Editor, MaskedEchoIsOneOfTenCharacters) {
  const Typed r = type(masked(), "", "abc");
  EXPECT_EQ(r.line, "abc");
  ASSERT_EQ(r.echo.size(), 3u);
  for (const char c : r.echo) EXPECT_TRUE(c >= '!' && c <= '*') << c;
  for (int i = 0; i < 200; ++i) {
    const char c = masked_echo_char();
    EXPECT_GE(c, '!');
    EXPECT_LE(c, '*');
  }
}

TEST(Editor, TemplateKeepsErasedText) {
  std::string echo;
  LineEditor e(opts(20, INPUT_TEXT), "", echo);
  // After "abc" and two backspaces the line is "a" but the template is still "abc". The x then
  // overwrites the template's second character, giving "axc", and the c stays there to be
  // recalled.
  for (const char k : std::string("abc\b\bx")) e.key(static_cast<uint8_t>(k), echo);
  EXPECT_EQ(e.line(), "ax");
  EXPECT_EQ(e.template_text(), "axc");
}

}  // namespace

namespace {

// The template's colour leads put back by Ctrl-Y: a lead before a letter that makes no code (shown
// as "?") is counted in the bytes it takes, so the line never holds more than a line's bytes.
TEST(Editor, TemplateCodesNeverPassALinesBytes) {
  set_text_codes(ColourForm::CTRL_A);
  LineEditorOptions o = opts(255, INPUT_TEXT);
  o.codes = ColourForm::CTRL_A;
  std::string prefill;
  for (int i = 0; i < 51; ++i) prefill += "\x01\xf0\x9d\x90\x80";  // Ctrl-A and a letter of 4 bytes: no code
  std::string echo;
  LineEditor e(o, prefill, echo);
  e.key(KEY_ERASE_LINE, echo);  // the template keeps them
  for (int i = 0; i < 45; ++i) e.key(0x1D400, echo);  // 180 bytes typed over its start
  e.key(KEY_TEMPLATE_REST, echo);
  EXPECT_LE(e.line().size(), MAX_LINE_BYTES);
  EXPECT_GT(e.line().size(), MAX_LINE_BYTES - 5);
  set_text_codes(ColourForm::NONE);
}

}  // namespace

namespace {

// A UTF-8 caller's text taken in runs (take_run with utf8_runs, as the prompt loop takes it)
// leaves the same line, echo, template and return as each character decoded and typed by
// itself: letters of every width, marks, refused characters (a bidirectional override, a C1
// control), malformed bytes, the limit with and without auto-return, a restricted call.
TEST(Editor, Utf8RunsAsKeysAreTaken) {
  const std::string mixed = "caf\xc3\xa9 \xe2\x82\xac 5 \xe6\x97\xa5\xe6\x9c\xac e\xcc\x81 \xf0\x9f\x98\x80 na\xc3\xafve";
  std::string wide;
  for (int i = 0; i < 50; ++i) wide += "\xe4\xb8\xad";  // 100 columns of 中
  const struct {
    const char* name;
    LineEditorOptions options;
    std::string bytes;
  } cases[] = {
      {"mixed text", opts(79, INPUT_TEXT), mixed + "\r"},
      {"wide letters past the limit", opts(20, INPUT_TEXT), wide + "\r"},
      {"wide letters, auto-return", opts(21, INPUT_TEXT, false, true), wide},
      {"refused and malformed", opts(79, INPUT_TEXT), "a\xe2\x80\xae" "b\xc2\x85" "c\xff\xc3" "d\xc3\xa9\r"},
      {"a restricted call", [] { auto o = opts(79, INPUT_TEXT); o.restricted = true; return o; }(), mixed + "\r"},
  };
  for (auto c : cases) {
    c.options.utf8_runs = true;
    expect_runs_as_keys(c.name, c.options, "", c.bytes, true);
  }
}

}  // namespace
