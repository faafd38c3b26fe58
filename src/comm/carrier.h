// The carrier watchdog: every poll of the line and every wait for it looks whether the caller
// is still there; a lost caller ends the call (exit 2) with the MSGTMP files removed.
#pragma once

// Whether the caller's input is waiting; does not return when the carrier is gone.
bool check_carrier();
// Until everything sent has left the line; does not return when the carrier goes meanwhile.
void drain_line();
// What a lost carrier does: DTR down, the local notice, the MSGTMP files removed, exit 2.
[[noreturn]] void carrier_lost();
// MSGTMP clean-up: the message file and its header file, when the name is an MSGTMP one.
void remove_msgtmp_files();
