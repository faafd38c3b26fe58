// The time watchdog: the time limit, its warning and the status row's minute, looked at
// before every output (through the hook output calls) and every poll of a prompt; it is
// also the program's clock. The carrier's watchdog is comm/carrier.
#pragma once

#include <cstdint>

#include "base/call.h"


// The current time in seconds; does not return when the time is up.
int64_t check_time_left();
// The whole minutes left, as the menu says them: the call goes on, so under a minute left
// still counts as one.
long minutes_left();

// How long a wait for a key may sleep: until the next moment a watchdog has work (the time
// warning, the log-off, the status row's minute) or idle_due (seconds, the prompt's own idle
// limit): one wake-up a minute at an idle prompt.
int sleep_until_due_ms(int64_t idle_due);

