// The SysOp's keyboard as DOS offers it: "is a key waiting" and "read a key without echo",
// an extended key arriving as 0 and then its scan code. Keys come from the console device,
// decoded from the terminal's sequences; Ctrl-C goes to the break handler, never a key.
#pragma once

#include <cstdint>

// DOS function 0Bh: true when a key can be read.
bool local_key_waiting();
// DOS function 08h: the next character (its code point); 0 for an extended key, whose scan
// code the next call returns. 0 as well when nothing is waiting.
uint32_t local_key_read();
// True once the keyboard has ended and every key typed before has been read.
bool local_keyboard_ended();
// True, once, after the keyboard's end was read: a wait that reads it itself must not block,
// as the caller has not seen it yet.
bool take_local_keyboard_end_news();
// When a pending lone ESC becomes a key (monotonic ms), or -1.
int64_t local_keyboard_deadline_ms();
// Whether decoded keys are queued and not yet read (without looking at the console).
bool local_key_buffered();
// After a wait the keyboard is read at once (between waits at most once a millisecond).
void local_keyboard_look_again();
void reset_local_keyboard();
