// Each BBS's colour codes: found, applied, shown and taken out.
#include "text/colour_codes.h"

#include <cstring>

#include "base/call_scoped.h"
#include "base/text_ops.h"
#include "base/utf8.h"
#include "text/cp437.h"

namespace colour_codes_detail {
// Read through text_codes() by the widths and cuts of text/columns. While it is NONE, code_lead
// gives '\0' and no code is found, so each code's characters count as plain text.
ColourForm form_of_the_call = ColourForm::NONE;
}
using colour_codes_detail::form_of_the_call;

namespace {

// Without this reset the next call's text would be measured by the form of the call before.
const CallScoped codes_of_the_call{[] { form_of_the_call = ColourForm::NONE; }};

// The PC's colour numbers (blue 1, red 4) in ANSI's order (red 1, blue 4), and back.
constexpr int ANSI_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The colours a Ctrl-A letter gives, in the PC's numbers.
int ctrl_a_foreground(char c) {
  switch (c | 0x20) {
    case 'k': return 0;
    case 'b': return 1;
    case 'g': return 2;
    case 'c': return 3;
    case 'r': return 4;
    case 'm': return 5;
    case 'y': return 6;
    case 'w': return 7;
    default: return -1;
  }
}

// apply_code relies on this test: its last case takes any other letter as a colour, and the -1 of
// an unknown one would set every bit, which is Paint::NORMAL.
bool ctrl_a_code_char(char c) {
  if (c >= '0' && c <= '7') return true;  // a background, in ANSI's order
  const char lower = static_cast<char>(c | 0x20);
  return ctrl_a_foreground(c) >= 0 || lower == 'h' || lower == 'i' || lower == 'n';
}

// WWIV's palette for a caller who never changed his: colour 0 is the text's own.
constexpr int WWIV_PALETTE[10] = {7, 11, 14, 5, 31, 2, 12, 9, 6, 3};

// The caller has checked that text[i] is the pipe. Both digits are required: "|07" gives 7, while
// "|7", "|7x" and "|24" give -1.
int pipe_number(std::string_view text, std::size_t i) {
  if (i + 3 > text.size()) return -1;
  const char a = text[i + 1], b = text[i + 2];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  const int n = (a - '0') * 10 + (b - '0');
  return n <= 23 ? n : -1;
}

// NORMAL is -1, every bit set, so it must become 7 (grey on black) before a code masks and
// replaces some of its bits.
int attr_of(const Paint& paint) { return paint.attr == Paint::NORMAL ? 7 : paint.attr; }

// |NN for a number 0..23.
std::string pipe_code(int n) {
  std::string code(3, '|');
  code[1] = static_cast<char>('0' + n / 10);
  code[2] = static_cast<char>('0' + n % 10);
  return code;
}

}  // namespace

void set_text_codes(ColourForm form) { form_of_the_call = form; }
// True promises no code: "a|b" passes for PIPE. The test of lead comes first so that NONE never
// searches for a zero byte.
bool may_hold_codes(std::string_view text, ColourForm form) {
  const char lead = code_lead(form);
  return lead != '\0' && std::memchr(text.data(), lead, text.size()) != nullptr;
}

// Length 0 means an ordinary character, which the caller must step over itself; any other length
// is the whole step, valid or not.
CodeAt code_at(std::string_view text, std::size_t i, ColourForm form) {
  if (i >= text.size() || form == ColourForm::NONE || text[i] != code_lead(form)) return {};
  if (form == ColourForm::PIPE) {  // a pipe that begins no code is a character like any other
    if (pipe_number(text, i) < 0) return {};
    return {3, true};
  }
  // Ctrl-A or Ctrl-C and the character after it, whole; alone at the end, the lead is unknown.
  std::size_t next = i + 1;
  if (next >= text.size()) return {1, false};
  const auto b = static_cast<uint8_t>(text[next]);
  // A character of several bytes is taken whole, so that the one "?" stands for all of it and no
  // continuation bytes are left behind.
  if (b >= 0x80) {
    uint32_t cp = 0;
    next_utf8_char(text, next, cp);
    return {next - i, false};
  }
  const bool valid = form == ColourForm::CTRL_A ? ctrl_a_code_char(text[next]) : (b >= '0' && b <= '9');
  return {2, valid};
}

// Both control leads are looked at whatever the call's form, so a PIPE call still finds them. The
// next byte must be printable ASCII: Ctrl-A before an ESC or an accented letter gives length 0.
OutsideCode outside_code_at(std::string_view text, std::size_t i, ColourForm form) {
  if (i + 1 >= text.size() || (text[i] != '\x01' && text[i] != '\x03')) return {};
  const auto next = static_cast<uint8_t>(text[i + 1]);
  if (next < 0x20 || next >= 0x7F) return {};
  if (code_at(text, i, form).valid) return {2, true};
  // A code of the other control-led form; a lead that makes none is a control like any other.
  const ColourForm other = text[i] == '\x01' ? ColourForm::CTRL_A : ColourForm::HEART;
  // In a HEART call, Ctrl-A r gives length 2 and not ours; Ctrl-A z gives length 0.
  return code_at(text, i, other).valid ? OutsideCode{2, false} : OutsideCode{};
}

// The code must be one that code_at found valid, since the digit indexes WWIV_PALETTE unchecked.
void apply_code(Paint& paint, std::string_view code, ColourForm form) {
  if (code.size() < 2) return;
  if (form == ColourForm::HEART) {
    const int d = code[1] - '0';
    // The digit replaces the whole attribute, nothing of the old colour staying: 4 gives 31, which
    // is 0x1F, bright white on blue.
    paint.attr = d == 0 ? Paint::NORMAL : WWIV_PALETTE[d];
    return;
  }
  if (form == ColourForm::PIPE) {
    const int n = pipe_number(code, 0);
    const int attr = attr_of(paint);
    // A foreground replaces the low four bits, brightness included; a background replaces bits 4
    // to 6, and blink stays. From NORMAL, "|12" gives 0x0C and "|17" after it 0x1C.
    if (n < 16) paint.attr = (attr & 0xF0) | n;
    else paint.attr = (attr & 0x8F) | ((n - 16) << 4);
    return;
  }
  const char c = code[1];
  const int attr = attr_of(paint);
  // Ctrl-A 4 is ANSI's blue, the PC's 1, so 0x07 becomes 0x17.
  if (c >= '0' && c <= '7') {
    paint.attr = (attr & 0x8F) | (ANSI_OF_PC[c - '0'] << 4);  // ANSI's order and the PC's swap alike
    return;
  }
  // A colour letter keeps the bright and blink bits, so they last until Ctrl-A n: after h gives
  // 0x0F, r gives 0x0C.
  switch (c | 0x20) {
    case 'n': paint.attr = Paint::NORMAL; return;
    case 'h': paint.attr = attr | 0x08; return;
    case 'i': paint.attr = attr | 0x80; return;
    default: paint.attr = (attr & 0xF8) | ctrl_a_foreground(c); return;
  }
}

std::string paint_sgr(const Paint& paint, std::string_view normal_sgr) {
  if (paint.attr == Paint::NORMAL) return std::string(normal_sgr);
  // The leading 0 clears bold and blink left by an earlier sequence, so each sequence is complete:
  // 0x1E gives ESC[0;1;33;44m.
  std::string sgr = "\x1b[0;";
  if (paint.attr & 0x08) sgr += "1;";
  if (paint.attr & 0x80) sgr += "5;";
  sgr += '3';
  sgr += static_cast<char>('0' + ANSI_OF_PC[paint.attr & 7]);
  sgr += ";4";
  sgr += static_cast<char>('0' + ANSI_OF_PC[(paint.attr >> 4) & 7]);
  sgr += 'm';
  return sgr;
}

std::string shown_text(std::string_view text, ColourForm form, bool ansi, Paint& paint, std::string_view normal_sgr) {
  if (!may_hold_codes(text, form)) return with_control_glyphs(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    const CodeAt code = code_at(text, i, form);
    if (code.length == 0) {  // the text up to the next code's lead, as it may be shown
      // Stepping by single bytes cannot split a character, as every lead is ASCII and never occurs
      // inside a longer UTF-8 sequence.
      std::size_t end = i + 1;
      while (end < text.size() && code_at(text, end, form).length == 0) ++end;
      append_with_control_glyphs(out, text.substr(i, end - i));
      i = end;
      continue;
    }
    if (!code.valid) {
      out += '?';
    } else {
      // A code that leaves the colour as it was writes nothing. The paint is followed even when
      // ansi is false, so the caller still gets the colour at the end.
      const Paint before = paint;
      apply_code(paint, text.substr(i, code.length), form);
      if (ansi && !(paint == before)) out += paint_sgr(paint, normal_sgr);
    }
    i += code.length;
  }
  return out;
}

std::string without_codes(std::string_view text, ColourForm form) {
  Paint paint;
  return shown_text(text, form, false, paint, "");
}

std::string without_controls_but_codes(std::string_view text, ColourForm form) {
  if (!may_hold_codes(text, form)) return without_controls(text);
  std::string out;
  std::size_t from = 0;  // the text since the last code
  for (std::size_t i = 0; i < text.size();) {
    const CodeAt code = code_at(text, i, form);
    if (code.length == 0) {
      ++i;
      continue;
    }
    // The text before the code is filtered by itself and added first; filtering the whole text at
    // once would take the codes' control leads too.
    out += without_controls(text.substr(from, i - from));
    // What follows the lead must be text itself: Ctrl-A and an ESC is no code but a "?".
    const std::string_view after = text.substr(i + 1, code.length - 1);
    // The test is on the character after the lead, not on code.valid, so an unknown code such as
    // Ctrl-A z is kept as it came.
    if (without_controls(after) == after) out += text.substr(i, code.length);
    else out += '?';
    i += code.length;
    from = i;
  }
  out += without_controls(text.substr(from));
  return out;
}

// Takes the same steps as shown_text but builds no text; an unknown code is stepped over whole and
// changes nothing.
Paint paint_after(std::string_view text, ColourForm form, Paint paint) {
  if (!may_hold_codes(text, form)) return paint;
  for (std::size_t i = 0; i < text.size();) {
    const CodeAt code = code_at(text, i, form);
    if (code.length == 0) {
      ++i;
      continue;
    }
    if (code.valid) apply_code(paint, text.substr(i, code.length), form);
    i += code.length;
  }
  return paint;
}

std::string codes_for_paint(const Paint& paint, ColourForm form) {
  if (paint.attr == Paint::NORMAL) return "";
  const int attr = paint.attr;
  switch (form) {
    case ColourForm::CTRL_A: {
      static const char LETTER_OF_PC[] = "kbgcrmyw";
      // The n clears what came before, and the other codes build on it: 0x1C becomes Ctrl-A with
      // n, h, r and 4 in turn. A black background needs no code after n.
      std::string code = "\x01n";
      if (attr & 0x08) code += "\x01h";
      if (attr & 0x80) code += "\x01i";
      code += '\x01';
      code += LETTER_OF_PC[attr & 7];
      if (attr & 0x70) {
        code += '\x01';
        code += static_cast<char>('0' + ANSI_OF_PC[(attr >> 4) & 7]);
      }
      return code;
    }
    case ColourForm::HEART:
      // Only an exact palette entry has a digit. Any other attribute, such as 4 (red), falls back
      // to 0, the text's normal colour.
      for (int d = 1; d < 10; ++d)
        if (WWIV_PALETTE[d] == attr) return std::string("\x03") + static_cast<char>('0' + d);
      return "\x030";
    case ColourForm::PIPE: {
      // 0x1C gives "|12|17". Blink has no pipe code, so bit 7 is left out.
      const int fg = attr & 0x0F, bg = 16 + ((attr >> 4) & 7);
      return pipe_code(fg) + pipe_code(bg);
    }
    case ColourForm::NONE: break;
  }
  return "";
}

std::vector<ColourChoice> colour_choices(ColourForm form) {
  // Normal, then seven colours and their bright forms (the PC's order, black left out); WWIV's
  // caller chooses among his palette's ten.
  static const char* const NAMES[] = {"blue", "green", "cyan", "red", "magenta", "brown", "grey"};
  static const char* const BRIGHT[] = {"bright blue",    "bright green",  "bright cyan", "bright red",
                                       "bright magenta", "bright yellow", "bright white"};
  static const char CTRL_A_LETTERS[] = "bgcrmyw";
  std::vector<ColourChoice> choices;
  const auto add = [&](char key, const char* name, std::string code) {
    // The paint comes from running the code itself, so the colour offered is the one the code
    // gives. This must precede the move of code below.
    const Paint paint = paint_after(code, form, Paint{});
    choices.push_back({key, name, std::move(code), paint});
  };
  switch (form) {
    case ColourForm::CTRL_A:
      // Every choice starts from n, so a bright, blink or background set earlier in the text does
      // not carry into the chosen colour.
      add('N', "normal", "\x01n");
      for (int k = 0; k < 7; ++k) add(static_cast<char>('1' + k), NAMES[k], std::string("\x01n\x01") + CTRL_A_LETTERS[k]);
      for (int k = 0; k < 7; ++k)
        add(static_cast<char>('A' + k), BRIGHT[k], std::string("\x01n\x01h\x01") + CTRL_A_LETTERS[k]);
      break;
    case ColourForm::HEART: {
      // In the order of WWIV_PALETTE, which the digit also indexes: a change to one needs the same
      // change in the other.
      static const char* const PALETTE_NAMES[] = {"normal", "bright cyan", "bright yellow", "magenta", "white on blue",
                                                  "green",  "bright red",  "bright blue",   "brown",   "cyan"};
      for (int d = 0; d < 10; ++d)  // the digits WWIV's own editor takes after Ctrl-P, 0 normal
        add(static_cast<char>('0' + d), PALETTE_NAMES[d], std::string("\x03") + static_cast<char>('0' + d));
      break;
    }
    case ColourForm::PIPE:
      // The form has no code for normal, so this sets grey on black, and the choice's paint is 7
      // and not Paint::NORMAL.
      add('N', "normal", pipe_code(7) + pipe_code(16));
      for (int k = 0; k < 7; ++k) add(static_cast<char>('1' + k), NAMES[k], pipe_code(1 + k) + pipe_code(16));
      for (int k = 0; k < 7; ++k) add(static_cast<char>('A' + k), BRIGHT[k], pipe_code(9 + k) + pipe_code(16));
      break;
    case ColourForm::NONE: break;
  }
  return choices;
}

// form is written only when the name is known. "0" is a known name, so NONE with true differs from
// a failure.
bool colour_form_named(std::string_view name, ColourForm& form) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower == "sync") form = ColourForm::CTRL_A;
  else if (lower == "wwiv") form = ColourForm::HEART;
  else if (lower == "pipe") form = ColourForm::PIPE;
  else if (lower == "0") form = ColourForm::NONE;
  else return false;
  return true;
}
