// The one prompt routine: keys through get_key, echo through send_text, the mode's filter,
// the editing and template keys, auto-return when full, and the idle limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/call.h"

#include "edit/line_editor.h"

constexpr int INPUT_IDLE_LIMIT = 240;


// A prompt's options, by name: input_line({.max_len = 5, .mode = INPUT_DIGITS}).
struct Prompt {
  uint8_t max_len;
  uint8_t mode = INPUT_TEXT;
  bool upper_case = false;
  bool auto_return = false;  // the line returns by itself once it is full
  bool masked = false;
  bool codes = false;  // a line of the message: the call's colour codes are taken, and shown
  std::string_view lead = {};  // sent before the line (its number), with the first echo
  int* columns = nullptr;  // given the columns the line fills (the editor counted them), or -1
};

// What typing may store in this call: the restricted rules, the family's MSGTMP markers, and
// characters beyond ASCII where the saved form can hold them.
LineEditorOptions call_typing_rules();

// The line typed. Ends the program after INPUT_IDLE_LIMIT seconds without a key.
std::string input_line(const Prompt& prompt);
// One key, upper-cased, answered at once: the menu's and the questions'; '\0' for Enter.
char ask_key(uint8_t mode);

