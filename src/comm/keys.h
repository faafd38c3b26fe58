// Key input: the one place keys enter the program. A waiting local key wins; the SysOp's
// extended keys become editing codes or actions; the caller's ANSI cursor sequences become
// the same editing codes, and nothing the caller sends can reach a SysOp action.
#pragma once

#include <cstdint>

extern uint8_t chat_active;

// One key, or 0 when none is waiting.
uint8_t get_key();
// The local extended key with this scan code: an editing code, CR, or 0 (an action or an
// unknown key).
uint8_t handle_sysop_key(uint8_t scan);
// After an ESC from the caller: the editing code of a cursor sequence, or 0.
uint8_t read_arrow_sequence();

// The figure the PgDn memory report and the statistics give: bytes free for new lines.
uint32_t bytes_free();

void reset_keys();
