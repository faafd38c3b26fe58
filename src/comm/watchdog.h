// The session watchdogs: carrier (every poll of the line and every wait for it) and the time
// limit (every output and every poll of a prompt; it is also the program's clock).
#pragma once

#include <cstdint>

extern uint16_t time_warned;
extern int64_t last_status_refresh;

// The driver's line status (AH); does not return when the carrier is gone.
uint8_t check_carrier();
// The current time in seconds; does not return when the time is up.
int64_t check_time_left();
// What a lost carrier does: DTR down, the local notice, the MSGTMP files removed, exit 2.
[[noreturn]] void carrier_lost();
// MSGTMP clean-up: the message file and its header file, when the name is an MSGTMP one.
void remove_msgtmp_files();

void reset_watchdogs();
