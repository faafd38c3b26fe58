// Colour codes in a message's text, in the form of the BBS that called (base/colour_form):
// where each begins and ends, what colour it gives, how it is shown on an ANSI screen, and the
// text without them. No I/O. A code takes no column: the widths and cuts of text/columns leave
// the codes of the call's form out of every count (set_text_codes), so wrap, margins,
// reformat and the screen count only what is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/colour_form.h"

// The form the text of this call is in; NONE until the call knows it (a call-scoped setting,
// reset with each call). Read on every width and cut: inline.
void set_text_codes(ColourForm form);
namespace colour_codes_detail {
extern ColourForm form_of_the_call;
}
inline ColourForm text_codes() { return colour_codes_detail::form_of_the_call; }

// A code that begins at a place in the text: its bytes (0: none begins there) and whether it
// is one the form knows. An unknown one (Ctrl-A and a letter that is no code, a Ctrl-C with
// no digit) is shown as "?" and never sent as a colour.
struct CodeAt {
  std::size_t length = 0;
  bool valid = false;
};
CodeAt code_at(std::string_view text, std::size_t i, ColourForm form);
// Whether text could hold a code of the form (a quick look for the byte every code begins
// with).
bool may_hold_codes(std::string_view text, ColourForm form);
// The form's byte every code begins with (0 for NONE).
constexpr char code_lead(ColourForm form) {
  return form == ColourForm::CTRL_A ? '\x01' : form == ColourForm::HEART ? '\x03' : form == ColourForm::PIPE ? '|' : '\0';
}

// A control-led code in text from outside the keyboard (a paste, an upload): at a Ctrl-A or a
// Ctrl-C that makes a code of either form with the character after it, its bytes (2) and
// whether it is one of the call's form; length 0 where none begins. One of the call's form is
// kept whole, one of the other goes whole.
struct OutsideCode {
  std::size_t length = 0;
  bool ours = false;
};
OutsideCode outside_code_at(std::string_view text, std::size_t i, ColourForm form);

// The colour the text is in at a place: a PC attribute (foreground 0..15, background 0..7
// in bits 4..6, blink in bit 7), or NORMAL, the text's own colour.
struct Paint {
  static constexpr int NORMAL = -1;
  int attr = NORMAL;
  bool operator==(const Paint&) const = default;
};
// The paint after the code text[i..) (a valid code of the form).
void apply_code(Paint& paint, std::string_view code, ColourForm form);
// The SGR sequence for the paint; normal_sgr for NORMAL.
std::string paint_sgr(const Paint& paint, std::string_view normal_sgr);

// The text as shown on an ANSI screen: each valid code as its colour's sequence (none when
// ansi is false: the codes are neither shown nor lost from the text), an unknown one as "?";
// a control as the code page's glyph (with_control_glyphs), so that no text commands a terminal.
// paint is the colour at the text's start and is left at its end.
std::string shown_text(std::string_view text, ColourForm form, bool ansi, Paint& paint, std::string_view normal_sgr);
// The text with every code of the form taken out (an unknown one as "?").
std::string without_codes(std::string_view text, ColourForm form);
// Codes of the form that give paint from NORMAL ("" for NORMAL itself).
std::string codes_for_paint(const Paint& paint, ColourForm form);
// Text from outside as text only (base/text_ops' without_controls), its codes of the form
// kept whole: a code is colour, never a control to drop or to pass on.
std::string without_controls_but_codes(std::string_view text, ColourForm form);
// The paint at the end of text that starts in paint.
Paint paint_after(std::string_view text, ColourForm form, Paint paint);

// What a caller can choose from: the form's colours, each with its key, its name and the
// code it writes. The first is "normal".
struct ColourChoice {
  char key;
  const char* name;
  std::string code;
  Paint paint;
};
std::vector<ColourChoice> colour_choices(ColourForm form);
// The form named by -K: "sync", "wwiv", "pipe" or "0" (any case); false when unknown.
bool colour_form_named(std::string_view name, ColourForm& form);
