// Choosing the console at start, before anything is drawn: SCRIVO_CONSOLE, and a look
// ahead at the switches and the link variable, so that the console is never the caller's
// link.
#pragma once

#include <memory>

#include "platform/console_device.h"

std::unique_ptr<ConsoleDevice> choose_console(int argc, char** argv);

// Once the caller's line is open: a console that reads or draws on the same device, by
// whatever name, is let go of and the call goes on with none (nothing for the SysOp alone
// reaches the caller, no SysOp key comes from the caller). True when that happened.
bool part_console_from_line(int line_in, int line_out);
// What a dying process does for the SysOp (async-signal-safe): the console terminal's
// settings back and a console socket removed.
void console_emergency_cleanup();
