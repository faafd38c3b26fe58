// Prompt editing: filters per mode, editing keys, template keys.
#include "edit/line_editor.h"

#include "base/edit_keys.h"
#include "base/text_ops.h"
#include "buffer/line_buffer.h"
#include "text/columns.h"
#include "base/utf8.h"
#include "comm/output.h"
#include "text/colour_codes.h"
#include "text/cp437.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <random>
#include <type_traits>

namespace {

bool is_letter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(uint32_t c) { return c >= '0' && c <= '9'; }
uint32_t to_upper(uint32_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
uint32_t to_lower(uint32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
bool in_set(uint32_t c, const char* set) { return c != 0 && c < 0x80 && std::strchr(set, static_cast<int>(c)) != nullptr; }

constexpr uint32_t REFUSED_KEYS[] = {0, 3, 11, 17, 19};

// Keys that are never stored, whatever the mode: NUL, Ctrl-C, Ctrl-K, XON and XOFF, the
// unsafe characters beyond ASCII (the C1 controls of a UTF-8 caller, whose code page 437
// peer's bytes 80h..9Fh are letters; the bidirectional controls, tags and noncharacters), and
// Ctrl-A where the family's MSGTMP form takes it for a marker.
bool refused_key(uint32_t c, const LineEditorOptions& opt) {
  if (opt.codes != ColourForm::NONE && c == static_cast<uint32_t>(code_lead(opt.codes))) return false;  // a colour code's lead
  if (c == 1 && opt.msgtmp) return true;
  if (c >= 0x80 && unsafe_char(c)) return true;
  return std::find(std::begin(REFUSED_KEYS), std::end(REFUSED_KEYS), c) != std::end(REFUSED_KEYS);
}

// What a text prompt stores: anything in an open call; in a restricted one the printable
// characters, and those beyond ASCII too where 8Dh is no line break (in the family's form
// every character beyond ASCII is refused: 8Dh is one of them there).
bool text_mode_takes(uint32_t c, const LineEditorOptions& opt) {
  if (!opt.restricted || (c >= 32 && c <= 126)) return true;
  if (opt.codes != ColourForm::NONE && c == static_cast<uint32_t>(code_lead(opt.codes))) return true;  // colour is no escape
  return opt.high_characters && c >= 0x80 && printable_char(c);
}

bool upper_cased_mode(uint8_t mode) { return (mode >= INPUT_YES_NO && mode <= INPUT_PATH_MASK) || mode == INPUT_YES_NO_KEY; }

std::size_t utf8_length(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

int columns_of(const std::u32string& text) {
  int cols = 0;
  for (const char32_t c : text) cols += char_columns(c);
  return cols;
}

std::u32string decoded(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    if (next_utf8_char(text, i, cp)) out.push_back(cp);
  }
  return out;
}

// ASCII into characters and back, sixteen at a time (the compiler's vector types: SSE2 on
// x86-64, NEON on ARM): a pasted line goes both ways once.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
using Chars16 = uint32_t __attribute__((vector_size(64)));
static_assert(sizeof(char32_t) == sizeof(uint32_t));

// Each of n characters of From as one of To, sixteen at a time through the vector types.
template <class FromVector, class ToVector, class From, class To>
void convert_ascii(const From* from, std::size_t n, To* to) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    FromVector in;
    std::memcpy(&in, from + i, sizeof in);
    const ToVector out = __builtin_convertvector(in, ToVector);
    std::memcpy(to + i, &out, sizeof out);
  }
  for (; i < n; ++i) to[i] = static_cast<To>(static_cast<std::make_unsigned_t<From>>(from[i]));
}

#if defined(__SSE2__)
// SSE2 (every x86-64): sixteen bytes spread to sixteen characters in eight instructions,
// where the generic vector type's conversion becomes one lane at a time.
void widen_ascii(const char* from, std::size_t n, char32_t* to) {
  std::size_t i = 0;
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
    auto* out = reinterpret_cast<__m128i*>(to + i);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(low, zero));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low, zero));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high, zero));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high, zero));
  }
  for (; i < n; ++i) to[i] = static_cast<unsigned char>(from[i]);
}
// And back: sixteen ASCII characters packed to sixteen bytes.
void narrow_ascii(const char32_t* from, std::size_t n, char* to) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const auto* in = reinterpret_cast<const __m128i*>(from + i);
    const __m128i low = _mm_packs_epi32(_mm_loadu_si128(in), _mm_loadu_si128(in + 1));
    const __m128i high = _mm_packs_epi32(_mm_loadu_si128(in + 2), _mm_loadu_si128(in + 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(low, high));
  }
  for (; i < n; ++i) to[i] = static_cast<char>(from[i]);
}
// Eight bytes to eight characters.
void widen_eight(const unsigned char* from, char32_t* to) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i words = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)), zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi16(words, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to) + 1, _mm_unpackhi_epi16(words, zero));
}
#else
void widen_eight(const unsigned char* from, char32_t* to) {
  for (int k = 0; k < 8; ++k) to[k] = from[k];
}
void widen_ascii(const char* from, std::size_t n, char32_t* to) { convert_ascii<Bytes16, Chars16>(from, n, to); }
void narrow_ascii(const char32_t* from, std::size_t n, char* to) { convert_ascii<Chars16, Bytes16>(from, n, to); }
#endif

// The start of text that fits in cols columns (a character's marks kept with it).
void cut_to_columns(std::u32string& text, int cols) {
  int used = 0;
  std::size_t n = 0;
  for (; n < text.size(); ++n) {
    const int w = char_columns(text[n]);
    if (used + w > cols) break;
    used += w;
  }
  text.resize(n);
}

}  // namespace

bool typed_char_takes(uint32_t c, const void* options) {
  return c >= 0x20 && typed_text_takes(c, *static_cast<const LineEditorOptions*>(options));
}

bool typed_text_takes(uint32_t c, const LineEditorOptions& options) {
  switch (c) {
    case KEY_BACKSPACE: case KEY_TAB: case KEY_ENTER: case KEY_ERASE_LINE: case KEY_TEMPLATE_BACK:
    case KEY_TEMPLATE_SPACE: case KEY_TEMPLATE_WORD: case KEY_TEMPLATE_CHAR: case KEY_TEMPLATE_REST:
    case KEY_ERASE_WORD: case KEY_DELETE:
      return false;  // editing keys: typing never stores them
    default:
      return text_mode_takes(c, options) && !refused_key(c, options);
  }
}

char masked_echo_char() {
  static std::minstd_rand generator{std::random_device{}()};
  return static_cast<char>('!' + generator() % 10);
}

namespace {
// The line and the template of the prompt before, kept for the next one: a paste asks for a
// line after a line, and each would otherwise allocate both. A prompt opened while another
// is open (the SysOp's chat) has buffers of its own.
std::u32string spare_line, spare_template;
std::string spare_utf8;
}  // namespace

// A character of the line as it is echoed: a control a template brought from a loaded line
// as the code page's glyph for it, never itself.
static void echo_char(std::string& echo, uint32_t c) {
  if (c < 0x20 || c == 0x7F) echo += cp437_utf8(static_cast<uint8_t>(c == '\t' ? ' ' : c));
  else if (c >= 0x80 && c < 0xA0) echo += '?';
  else append_utf8(echo, c);
}

LineEditor::LineEditor(const LineEditorOptions& options, std::string_view prefill, std::string& echo)
    : opt_(options),
      plain_text_(options.mode == INPUT_TEXT && !options.masked && !options.upper_case) {
  if (opt_.mode != INPUT_TEXT) opt_.codes = ColourForm::NONE;  // colour is a message's, no other prompt's
  // The buffers the last prompt left (moved, not swapped: a move is a pointer taken).
  template_ = std::move(spare_template);
  line_ = std::move(spare_line);
  utf8_ = std::move(spare_utf8);
  template_.clear();
  line_.clear();
  utf8_.clear();
  line_.reserve(MAX_LINE_TEXT + 1);
  template_.reserve(MAX_LINE_TEXT + 1);
  if (!prefill.empty() && opt_.codes != ColourForm::NONE && may_hold_codes(prefill, opt_.codes)) {
    // Text with colour codes, which take no column: cut and counted as shown, echoed in colour.
    std::string text(prefill.substr(0, prefix_within_bytes(prefill, INPUT_TEMPLATE_MAX)));
    const int held = std::min(static_cast<int>(text_columns(text)), static_cast<int>(MAX_LINE_TEXT));
    const int cap = opt_.mode == INPUT_TEXT ? std::max<int>(opt_.max_len, held) : opt_.max_len;
    text.resize(prefix_within_columns(text, static_cast<std::size_t>(cap)));
    // A lead at the end (Ctrl-A or Ctrl-C with nothing after it) would take the next key
    // typed into an unknown code: it colours nothing, and goes.
    while (!text.empty() && opt_.codes != ColourForm::PIPE && text.back() == code_lead(opt_.codes)) text.pop_back();
    template_ = line_ = decoded(text);
    cols_ = static_cast<int>(text_columns(text));
    bytes_ = text.size();
    Paint paint;
    echo += shown_text(text, opt_.codes, opt_.colour_echo, paint, COLOR_TEXT);
    limit_ = cap;
  } else if (!prefill.empty() && prefill.size() <= MAX_LINE_TEXT && prefill.size() <= opt_.max_len &&
             printable_ascii_run(prefill) == prefill.size()) {
    // Plain ASCII that fits (a word wrapped onto the next line, the bulk of it): a byte a
    // character and a column, echoed as it is.
    template_.resize(prefill.size());
    widen_ascii(prefill.data(), prefill.size(), template_.data());
    line_ = template_;
    cols_ = static_cast<int>(prefill.size());
    bytes_ = prefill.size();
    echo.append(prefill);
    utf8_.assign(prefill);
    utf8_whole_ = true;
    limit_ = opt_.mode == INPUT_TEXT ? std::max<int>(opt_.max_len, cols_) : opt_.max_len;
  } else if (!prefill.empty()) {
    template_ = decoded(prefill.substr(0, prefix_within_bytes(prefill, INPUT_TEMPLATE_MAX)));
    // A line of text given back to be retyped is never cut: the limit grows to hold it (up to
    // a buffer line), or accepting it unchanged would lose its end.
    const int held = std::min(columns_of(template_), static_cast<int>(MAX_LINE_TEXT));
    const int cap = opt_.mode == INPUT_TEXT ? std::max<int>(opt_.max_len, held) : opt_.max_len;
    cut_to_columns(template_, cap);
    line_ = template_;
    cols_ = columns_of(line_);
    for (const char32_t c : line_) {
      bytes_ += utf8_length(c);
      echo_char(echo, c);
    }
    limit_ = cap;
  } else {
    utf8_whole_ = true;
    limit_ = opt_.max_len - 1;
  }
}

LineEditor::~LineEditor() {
  if (line_.capacity() > spare_line.capacity()) spare_line = std::move(line_);
  if (template_.capacity() > spare_template.capacity()) spare_template = std::move(template_);
  if (utf8_.capacity() > spare_utf8.capacity()) spare_utf8 = std::move(utf8_);
}

namespace {
// text as UTF-8, written in place into room for four bytes a character, then cut to size.
std::string encoded(const std::u32string& text) {
  std::string out(4 * text.size(), '\0');
  char* p = out.data();
  for (const char32_t c : text) p = put_utf8(p, c);
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}
}  // namespace

std::string LineEditor::line() const {
  if (utf8_whole_) return utf8_;
  if (bytes_ == line_.size()) {  // ASCII: a byte a character
    std::string out(line_.size(), '\0');
    narrow_ascii(line_.data(), line_.size(), out.data());
    return out;
  }
  return encoded(line_);
}
std::string LineEditor::template_text() const { return encoded(template_); }

// The mode's shaping and filter; false when the character is not accepted.
bool LineEditor::accept(uint32_t& c) const {
  const bool first = line_.empty();
  const uint32_t before = first ? 0 : line_.back();
  const auto count = [&](char32_t ch) { return std::count(line_.begin(), line_.end(), ch); };
  // Modes 10 and 11: capital first and after a space, "." or "-", small letters elsewhere.
  const auto capitalise = [&] { c = (first || in_set(before, " .-")) ? to_upper(c) : to_lower(c); };
  switch (opt_.mode) {
    case INPUT_ANY: return true;
    case INPUT_TEXT: return text_mode_takes(c, opt_);
    case INPUT_ALPHA: return is_letter(c) || c == ' ';
    case INPUT_DIGITS:
    case INPUT_PHONE:
    case INPUT_DATE: return is_digit(c);
    case INPUT_ALNUM: return is_letter(c) || is_digit(c) || c == ' ';
    case INPUT_YES_NO:
    case INPUT_YES_NO_KEY: return c == 'Y' || c == 'N';
    case INPUT_FILE_NAME:
    case INPUT_PATH:
    case INPUT_FILE_MASK:
    case INPUT_PATH_MASK: {
      static const char* const EXTRA[] = {"._-+=!@#$%^&<>/", "._-+=!@#$%^&<>/\\:", "._-+=!@#$%^&<>/?*",
                                          "._-+=!@#$%^&<>/?*\\:"};
      if (!is_letter(c) && !is_digit(c) && !in_set(c, EXTRA[opt_.mode - INPUT_FILE_NAME])) return false;
      return c != '.' || count('.') == 0;
    }
    case INPUT_PERSON_NAME:
      if (!is_letter(c) && !in_set(c, " .-")) return false;
      if (c == ' ' && (first || count(' ') > 0)) return false;
      capitalise();
      return true;
    case INPUT_TITLE:
      if (!is_letter(c) && !is_digit(c) && c != ' ') return false;
      if (c == ' ' && first) return false;
      capitalise();
      return true;
    case INPUT_CAPITALISED:
      if (c < 32 || c > 126) return false;
      if (first) c = to_upper(c);
      return true;
    default: return false;
  }
}

// Whether the line has room for c: its columns (a mark takes none) and its bytes.
bool LineEditor::room_for(uint32_t c) const {
  return cols_ + char_columns(c) <= limit_ + 1 && bytes_ + utf8_length(c) <= MAX_LINE_BYTES;
}

// Into the line, with its columns and bytes counted.
void LineEditor::put(uint32_t c, std::string& echo) {
  line_.push_back(c);
  bytes_ += utf8_length(c);
  if (opt_.codes == ColourForm::NONE) {
    cols_ += char_columns(c);
    echo_char(echo, c);
    return;
  }
  // A character of the template with colour codes in it: counted as the line shows it, a code
  // echoed as its colour once it is whole, a Ctrl-A or Ctrl-C that makes none as its "?".
  cols_ = static_cast<int>(text_columns(encoded(line_)));
  const auto lead = static_cast<char32_t>(code_lead(opt_.codes));
  if (trailing_code() > 0) {
    if (opt_.codes == ColourForm::PIPE) echo += "\b\b  \b\b";  // the pipe and the digit shown
    echo_paint(echo);
  } else if (c == lead && opt_.codes != ColourForm::PIPE) {
    // shown with the character after it
  } else if (line_.size() >= 2 && line_[line_.size() - 2] == lead && opt_.codes != ColourForm::PIPE) {
    echo += '?';
  } else {
    echo_char(echo, c);
  }
}

// Whether the line ends with a code's control lead (from the template): the next character
// makes a code with it.
bool LineEditor::after_lead() const {
  return opt_.codes != ColourForm::NONE && opt_.codes != ColourForm::PIPE && !line_.empty() &&
         line_.back() == static_cast<char32_t>(code_lead(opt_.codes));
}

void LineEditor::store(uint32_t c, std::string& echo) {
  const std::size_t pos = line_.size();
  if (after_lead()) {  // counted and echoed as the code it makes
    put(c, echo);
    if (pos < template_.size()) template_[pos] = c;
    else if (template_.size() < INPUT_TEMPLATE_MAX) template_.push_back(c);
    return;
  }
  line_.push_back(c);
  cols_ += char_columns(c);
  bytes_ += utf8_length(c);
  if (pos < template_.size()) template_[pos] = c;
  else if (template_.size() < INPUT_TEMPLATE_MAX) template_.push_back(c);
  if (opt_.mode == INPUT_YES_NO_KEY) return;
  if (opt_.masked) echo.push_back(masked_echo_char());
  else echo_char(echo, c);
  const std::size_t n = line_.size();
  if (opt_.mode == INPUT_PHONE && (n == 3 || n == 6)) echo += "-";
  if (opt_.mode == INPUT_DATE && (n == 2 || n == 4)) echo += "/";
}

// The last character goes (Backspace, and the erasing keys one at a time).
void LineEditor::erase_last(std::string& echo) {
  if (opt_.codes != ColourForm::NONE) {
    erase_with_codes(echo);
    return;
  }
  erase_shown(echo);
}

// The line's pieces as it shows them (each code whole, each cluster whole): the last one that
// shows goes and the codes after it stay, as they still colour what comes next; with only
// codes left, the last of them goes and the colour before it is back.
void LineEditor::erase_with_codes(std::string& echo) {
  std::string text = encoded(line_);
  std::size_t shown_at = std::string::npos, shown_end = 0, shown_cols = 0, code_at_end = std::string::npos;
  for (std::size_t i = 0; i < text.size();) {
    if (const CodeAt code = code_at(text, i, opt_.codes); code.length > 0 && code.valid) {
      code_at_end = i;
      i += code.length;
      continue;
    }
    std::size_t cols = 0;
    const std::size_t end = std::max(next_cluster(text, i, cols), i + 1);
    shown_at = i, shown_end = end, shown_cols = cols;
    i = end;
  }
  if (shown_at != std::string::npos) {
    text.erase(shown_at, shown_end - shown_at);
    for (std::size_t k = 0; k < (opt_.masked ? 1 : shown_cols); ++k) echo += "\b \b";
  } else if (code_at_end != std::string::npos) {
    text.erase(code_at_end);
  }
  line_ = decoded(text);
  bytes_ = text.size();
  cols_ = static_cast<int>(text_columns(text));
  if (shown_at == std::string::npos) echo_paint(echo);
}

// The last character goes, with the marks that rest on it; the caller's screen loses the
// columns it filled.
void LineEditor::erase_shown(std::string& echo) {
  int gone = 0;
  while (!line_.empty()) {
    const char32_t c = line_.back();
    const int w = char_columns(c);
    line_.pop_back();
    cols_ -= w;
    bytes_ -= utf8_length(c);
    gone += w;
    if (w > 0 || opt_.masked || trailing_code() > 0) break;
  }
  if (opt_.masked) gone = 1;
  for (int i = 0; i < gone; ++i) echo += "\b \b";
}

// The bytes of the code the line ends with (0: it ends with a character).
std::size_t LineEditor::trailing_code() const {
  const std::size_t n = line_.size();
  switch (opt_.codes) {
    case ColourForm::CTRL_A:
    case ColourForm::HEART: {  // a code the form knows; an unknown one is the "?" it shows
      if (n < 2 || line_[n - 2] != static_cast<char32_t>(code_lead(opt_.codes)) || line_[n - 1] >= 0x80) return 0;
      const char code[2] = {code_lead(opt_.codes), static_cast<char>(line_[n - 1])};
      return code_at(std::string_view(code, 2), 0, opt_.codes).valid ? 2 : 0;
    }
    case ColourForm::PIPE:
      return n >= 3 && line_[n - 3] == U'|' && is_digit(line_[n - 2]) && is_digit(line_[n - 1]) &&
                     (line_[n - 2] - U'0') * 10 + (line_[n - 1] - U'0') <= 23
                 ? 3
                 : 0;
    default: return 0;
  }
}

// The last character shown (0 for none): what the erasing keys look at, the codes aside.
uint32_t LineEditor::last_shown() const {
  if (trailing_code() == 0) return line_.empty() ? 0 : line_.back();
  std::string text = encoded(line_);
  uint32_t last = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (const CodeAt code = code_at(text, i, opt_.codes); code.length > 0) {
      i += code.length;
      continue;
    }
    uint32_t cp = 0;
    if (next_utf8_char(text, i, cp)) last = cp;
  }
  return last;
}

// The colour the line is in at its end, as the echo's sequence (nothing without colour).
void LineEditor::echo_paint(std::string& echo) const {
  if (!opt_.colour_echo) return;
  echo += paint_sgr(paint_after(encoded(line_), opt_.codes, Paint{}), COLOR_TEXT);
}

void LineEditor::store_code(const std::u32string& code, std::string& echo) {
  const std::size_t pos = line_.size();
  line_ += code;
  bytes_ += code.size();
  cols_ = static_cast<int>(text_columns(encoded(line_)));  // as the line shows: a lead before it may take it
  for (std::size_t k = 0; k < code.size(); ++k) {
    if (pos + k < template_.size()) template_[pos + k] = code[k];
    else if (template_.size() < INPUT_TEMPLATE_MAX) template_.push_back(code[k]);
  }
  echo_paint(echo);
}

// A key that makes or ends a colour code; taken is false when the key is none of that.
LineEditor::Outcome LineEditor::code_key(uint32_t code, std::string& echo, bool& taken) {
  taken = true;
  constexpr uint32_t CTRL_P = 16;
  if (code_pending_) {
    code_pending_ = false;
    const bool valid = code < 0x80 && (opt_.codes == ColourForm::CTRL_A
                                           ? code_at(std::string{'\x01', static_cast<char>(code)}, 0, opt_.codes).valid
                                           : is_digit(code));
    if (!valid) {  // no colour: the key is what it is (Enter still ends the line)
      taken = false;
      return IGNORED;
    }
    if (bytes_ + 2 > MAX_LINE_BYTES) return IGNORED;
    store_code({static_cast<char32_t>(code_lead(opt_.codes)), static_cast<char32_t>(code)}, echo);
    return ACTED;
  }
  if ((opt_.codes == ColourForm::CTRL_A && code == 1) || (opt_.codes == ColourForm::HEART && code == CTRL_P)) {
    code_pending_ = !after_lead();  // behind a lead the template left, a code would be none
    return IGNORED;
  }
  // |, a digit and the digit that makes a code: the two shown go, the colour comes.
  const std::size_t n = line_.size();
  if (opt_.codes == ColourForm::PIPE && is_digit(code) && n >= 2 && line_[n - 2] == U'|' && is_digit(line_[n - 1]) &&
      (line_[n - 1] - U'0') * 10 + (code - U'0') <= 23 && (n < 3 || trailing_code() == 0)) {
    if (bytes_ + 1 > MAX_LINE_BYTES) return IGNORED;  // the code is a byte more than its two: a line's bytes, as every code
    const char32_t tens = line_[n - 1];
    cols_ -= 2;
    line_.resize(n - 2);
    bytes_ -= 2;
    echo += "\b\b  \b\b";
    store_code({U'|', tens, static_cast<char32_t>(code)}, echo);
    return ACTED;
  }
  taken = false;
  return IGNORED;
}

LineEditor::Outcome LineEditor::after_edit() {
  if (opt_.auto_return && cols_ >= limit_) return FULL;
  return ACTED;
}

std::size_t LineEditor::take_run(std::string_view bytes, std::string& echo, Outcome& outcome) {
  outcome = IGNORED;
  if (!plain_text_ || code_pending_ || after_lead()) return 0;
  if (opt_.utf8_runs && !bytes.empty() && static_cast<uint8_t>(bytes[0]) >= 0x80) return take_utf8_run(bytes, echo, outcome);
  // key() stores a character while the line fills at most limit_ columns and has a byte left,
  // a column and a byte each here; with auto_return the one that reaches the limit ends it.
  const int64_t room = std::min<int64_t>(int64_t{limit_} + 1 - cols_, int64_t{MAX_LINE_BYTES} - int64_t(bytes_));
  // A line that wraps takes at most what fills it: only that much of a long paste is looked
  // at now, the rest when the next line takes it.
  const auto until_full = static_cast<std::size_t>(std::max(1, limit_ - cols_));
  if (opt_.auto_return && room > 0) bytes = bytes.substr(0, std::min({bytes.size(), until_full, static_cast<std::size_t>(room)}));
  std::size_t n = printable_ascii_run(bytes);
  if (opt_.codes == ColourForm::PIPE) {  // a pipe and its digits one at a time: they may make a code
    const std::size_t k = line_.size();
    if ((k >= 1 && line_[k - 1] == U'|') || (k >= 2 && line_[k - 2] == U'|')) return 0;
    n = std::min(n, bytes.substr(0, n).find('|'));
  }
  if (n == 0) return 0;
  std::size_t stored = room > 0 ? std::min<std::size_t>(n, static_cast<std::size_t>(room)) : 0;
  std::size_t taken = n;  // what does not fit is dropped, as key() drops it
  if (opt_.auto_return && stored > 0 && until_full <= stored) stored = taken = until_full;
  if (stored == 0) return taken;
  store_ascii(bytes.substr(0, stored));
  if (utf8_whole_) utf8_.append(bytes.substr(0, stored));
  echo.append(bytes.substr(0, stored));
  outcome = opt_.auto_return && cols_ >= limit_ ? FULL : ACTED;
  return taken;
}

// Printable ASCII that fits into the line, a column and a byte each, and into the template as
// typing leaves it.
void LineEditor::store_ascii(std::string_view run) {
  const std::size_t n = run.size();
  const std::size_t pos = line_.size();
  line_.resize(pos + n);
  widen_ascii(run.data(), n, line_.data() + pos);
  cols_ += static_cast<int>(n);
  bytes_ += n;
  typed_into_template(pos, n);
}

// The line's characters from pos, n of them, into the template as typing leaves it: in place
// of its own, then after it as far as it may grow.
void LineEditor::typed_into_template(std::size_t pos, std::size_t n) {
  const std::size_t over = pos < template_.size() ? std::min(template_.size() - pos, n) : 0;
  std::copy_n(line_.data() + pos, over, template_.data() + pos);
  if (over < n && template_.size() < INPUT_TEMPLATE_MAX) {
    const std::size_t more = std::min<std::size_t>(n - over, INPUT_TEMPLATE_MAX - template_.size());
    template_.append(line_.data() + pos + over, more);
  }
}

// A UTF-8 caller's text beyond ASCII, with the ASCII between: each character decoded, weighed
// and stored in one pass, as key() would store it, straight into room made for a character a
// byte; the echo is the bytes as they came (a well-formed character is its own encoding).
// Whatever key() would treat otherwise (a refused or malformed character, a control, a pipe
// code, no room) ends the run for key() or take_run() to take.
std::size_t LineEditor::take_utf8_run(std::string_view bytes, std::string& echo, Outcome& outcome) {
  if (bytes_ >= MAX_LINE_BYTES) return 0;
  // A character stored is its bytes as they came: no more of them can go in than the line's
  // bytes have room for.
  bytes = bytes.substr(0, MAX_LINE_BYTES - bytes_);
  // The characters are written here, then put on the line at once.
  char32_t taken[MAX_LINE_BYTES];
  char32_t* const first = taken;
  char32_t* out = first;
  const auto* const p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // A character goes in while the line has room for its columns; with auto-return the one
  // that reaches the limit ends the line.
  const int room = limit_ + 1, fills = opt_.auto_return ? limit_ : room + 1;
  int cols = cols_;
  std::size_t i = 0;
  while (i < size && cols < fills) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      // A stretch of ASCII between the letters beyond it goes in while the line has room
      // (with auto-return, up to the character that fills it); one that does not fit is
      // take_run()'s, which drops the rest as key() does. A control, or what may make a pipe
      // code, is key()'s. Eight bytes at a time are widened whole and counted to the first
      // that is not printable (what lies beyond it in `taken` is written over later).
      if (opt_.codes == ColourForm::PIPE) break;
      std::size_t n = 0;
      for (;;) {
        if (i + n + 8 > size) {
          while (i + n < size && static_cast<unsigned char>(p[i + n] - 0x20) < 0x5F) out[n] = p[i + n], ++n;
          break;
        }
        widen_eight(p + i + n, out + n);
        const std::size_t printable = printable_of_eight(bytes.data() + i + n);
        n += printable;
        if (printable < 8) break;
      }
      if (n == 0) break;
      if (opt_.auto_return) n = std::min<std::size_t>(n, static_cast<std::size_t>(std::max(1, limit_ - cols)));
      if (cols + static_cast<int>(n) > room) break;
      out += n, cols += static_cast<int>(n), i += n;
      continue;
    }
    // A character beyond ASCII; a malformed one ends the run.
    uint32_t c = 0;
    std::size_t next = i;
    if (!next_utf8_char(bytes, next, c)) break;
    // key() refuses these (or takes a C1 control as none).
    if (c < 0xA0 || unsafe_char(c) || (opt_.restricted && !text_mode_takes(c, opt_))) break;
    const int w = char_columns(c);
    if (cols + w > room) break;
    *out++ = c;
    cols += w;
    i = next;
  }
  const auto n = static_cast<std::size_t>(out - first);
  const std::size_t pos = line_.size();
  line_.append(first, n);
  cols_ = cols;
  bytes_ += i;
  typed_into_template(pos, n);
  if (n > 0) outcome = opt_.auto_return && cols >= limit_ ? FULL : ACTED;
  if (utf8_whole_) utf8_.append(bytes.substr(0, i));
  echo.append(bytes.substr(0, i));
  return i;
}

LineEditor::Outcome LineEditor::key(uint32_t code, std::string& echo) {
  if (code != KEY_ENTER) utf8_whole_ = false;  // the line as UTF-8 is kept only for what runs bring
  if (opt_.codes != ColourForm::NONE && opt_.mode == INPUT_TEXT) {
    bool taken = false;
    const Outcome outcome = code_key(code, echo, taken);
    if (taken) return outcome;
  }
  if (plain_text_ && code >= 32 && code <= 126) return plain_key(static_cast<char>(code), echo);
  if (code > 0x10FFFF) return IGNORED;  // the full screen's own keys are no characters
  switch (code) {
    case KEY_ENTER: return ENTER;
    case KEY_TAB:
      for (int i = 0; i < 4 && room_for(' '); ++i) store(' ', echo);
      return after_edit();
    case KEY_TEMPLATE_REST: case KEY_TEMPLATE_CHAR: case KEY_TEMPLATE_WORD: case KEY_TEMPLATE_SPACE:
    case KEY_TEMPLATE_BACK:
      return template_key(code, echo);
    case KEY_ERASE_WORD: case KEY_ERASE_LINE: case KEY_BACKSPACE: case KEY_DELETE: return erase_key(code, echo);
    default: return character(code, echo);
  }
}

// Printable text at a text prompt, the bulk of every paste: taken as the general path would
// take it (no shaping, always accepted, echoed as typed), without its detours.
LineEditor::Outcome LineEditor::plain_key(char c, std::string& echo) {
  if (cols_ > limit_ || bytes_ >= MAX_LINE_BYTES) return IGNORED;
  if (after_lead()) {
    store(static_cast<unsigned char>(c), echo);
    return after_edit();
  }
  const std::size_t pos = line_.size();
  line_.push_back(static_cast<unsigned char>(c));
  ++cols_;
  ++bytes_;
  if (pos < template_.size()) template_[pos] = static_cast<unsigned char>(c);
  else if (template_.size() < INPUT_TEMPLATE_MAX) template_.push_back(static_cast<unsigned char>(c));
  echo.push_back(c);
  return after_edit();
}

// The template's keys: its characters come in as far as the line has room (a wide character
// typed over a narrow one leaves the template wider than the line), a space goes into it, or
// a character of it goes.
LineEditor::Outcome LineEditor::template_key(uint32_t code, std::string& echo) {
  const std::size_t len = line_.size();
  const std::u32string& tmpl = template_;
  switch (code) {
    case KEY_TEMPLATE_REST:
      if (tmpl.size() <= len) return IGNORED;
      for (std::size_t i = len, n; i < tmpl.size() && (n = copy_unit(i, echo)) > 0;) i += n;
      return after_edit();
    case KEY_TEMPLATE_CHAR:
      if (tmpl.size() <= len || copy_unit(len, echo) == 0) return IGNORED;
      return after_edit();
    case KEY_TEMPLATE_WORD: {  // with the spaces before it
      if (tmpl.size() <= len || tmpl.find(U' ', len) == std::u32string::npos) return IGNORED;
      std::size_t i = len;
      while (i < tmpl.size() && tmpl[i] == ' ' && room_for(' ')) put(' ', echo), ++i;
      for (std::size_t n; i < tmpl.size() && tmpl[i] != ' ' && (n = copy_unit(i, echo)) > 0;) i += n;
      return after_edit();
    }
    case KEY_TEMPLATE_SPACE:
      if (tmpl.size() < len) return IGNORED;
      template_.insert(len, 1, U' ');
      if (limit_ < 0) template_.clear();
      else cut_to_columns(template_, limit_);
      return after_edit();
    default:  // KEY_TEMPLATE_BACK
      if (line_.empty() || tmpl.size() < len) return IGNORED;
      template_.erase(len - 1, 1);
      return after_edit();
  }
}

// The template's character at i into the line where there is room for it, or its colour code
// whole (no column); how many of the template's characters that was (0: no room).
std::size_t LineEditor::copy_unit(std::size_t i, std::string& echo) {
  std::size_t n = 1;
  if (opt_.codes != ColourForm::NONE) {
    std::string piece;
    for (std::size_t k = i; k < template_.size() && k < i + 3; ++k) append_utf8(piece, template_[k]);
    if (const CodeAt code = code_at(piece, 0, opt_.codes); code.length > 0) {
      n = opt_.codes == ColourForm::PIPE ? 3 : std::min<std::size_t>(2, template_.size() - i);
      std::size_t bytes = 0;  // a lead and a character that make no code are a "?" of their bytes
      for (std::size_t k = 0; k < n; ++k) bytes += utf8_length(template_[i + k]);
      if (bytes_ + bytes > MAX_LINE_BYTES || (!code.valid && !room_for('?'))) return 0;
      for (std::size_t k = 0; k < n; ++k) put(template_[i + k], echo);
      return n;
    }
  }
  if (!room_for(template_[i])) return 0;
  put(template_[i], echo);
  return n;
}

// The erasing keys: the last word (or only the trailing spaces), the whole line, the last
// character.
LineEditor::Outcome LineEditor::erase_key(uint32_t code, std::string& echo) {
  switch (code) {
    case KEY_ERASE_WORD:
      if (template_.size() < line_.size()) return IGNORED;
      if (!line_.empty() && last_shown() == ' ') {
        while (!line_.empty() && last_shown() == ' ') erase_last(echo);
      } else {
        while (!line_.empty() && last_shown() != ' ') erase_last(echo);
        while (!line_.empty() && last_shown() == ' ') erase_last(echo);
      }
      return after_edit();
    case KEY_ERASE_LINE:
      while (!line_.empty()) erase_last(echo);
      return after_edit();
    default: {  // Backspace, Del
      if (line_.empty()) return IGNORED;
      const std::size_t before = line_.size();
      erase_last(echo);
      if ((opt_.mode == INPUT_PHONE && (before == 3 || before == 6)) ||
          (opt_.mode == INPUT_DATE && (before == 2 || before == 4)))
        echo += "\b \b";
      return IGNORED;  // backspace leaves the idle clock running
    }
  }
}

// Any other key: a character, shaped and filtered by the mode.
LineEditor::Outcome LineEditor::character(uint32_t code, std::string& echo) {
  // A code's control lead alone is no character: codes come whole (code_key), and WWIV's
  // Ctrl-C stays the refused key it is.
  if (opt_.codes != ColourForm::NONE && code < 0x20 && code == static_cast<uint32_t>(code_lead(opt_.codes))) return IGNORED;
  uint32_t c = code;
  if (opt_.upper_case || upper_cased_mode(opt_.mode)) c = to_upper(c);
  if (!room_for(c) || !accept(c) || refused_key(c, opt_)) return IGNORED;
  store(c, echo);
  if (opt_.mode == INPUT_YES_NO_KEY) return FULL;
  return after_edit();
}
