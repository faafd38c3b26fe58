// The one prompt routine: keys through get_key, echo through send_text, the mode's filter,
// the editing and template keys, auto-return when full, and the idle limit.
#pragma once

#include <cstdint>

#include "base/call.h"

#include "edit/line_editor.h"

constexpr int INPUT_IDLE_LIMIT = 240;


// The line typed (valid until the next call). Ends the program after INPUT_IDLE_LIMIT
// seconds without a key.
const char* input_line(uint8_t max_len, bool masked, bool upper_case, bool auto_return, uint8_t mode);

