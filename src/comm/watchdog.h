// The session watchdogs: carrier (every poll of the line and every wait for it) and the time
// limit (every output and every poll of a prompt; it is also the program's clock).
#pragma once

#include <cstdint>

#include "base/call.h"


// Whether the caller's input is waiting; does not return when the carrier is gone.
bool check_carrier();
// The current time in seconds; does not return when the time is up.
int64_t check_time_left();
// What a lost carrier does: DTR down, the local notice, the MSGTMP files removed, exit 2.
[[noreturn]] void carrier_lost();
// MSGTMP clean-up: the message file and its header file, when the name is an MSGTMP one.
void remove_msgtmp_files();

// How long a wait for a key may sleep: until the next moment a watchdog has work (the time
// warning, the log-off, the status row's minute) or idle_due (seconds, the prompt's own idle
// limit): one wake-up a minute at an idle prompt.
int sleep_until_due_ms(int64_t idle_due);

