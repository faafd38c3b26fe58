// The one prompt routine: keys through get_key, echo through send_text, the mode's filter,
// the editing and template keys, auto-return when full, and the idle limit.
#pragma once

#include <cstdint>

#include "edit/line_editor.h"

constexpr int INPUT_IDLE_LIMIT = 240;

// Pre-fills the next prompt when not empty; always empty after a prompt returns.
extern InputTemplate input_template;
// When the caller last did something (seconds, on the clock of check_time_left).
extern int64_t last_activity;
// Set when a SysOp chat or shell has just ended: the interrupted prompt comes back empty.
extern uint8_t input_interrupted;

// The line typed (valid until the next call). Ends the program after INPUT_IDLE_LIMIT
// seconds without a key.
const char* input_line(uint8_t max_len, bool masked, bool upper_case, bool auto_return, uint8_t mode);

void reset_input_line();
