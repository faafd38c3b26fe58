// Choosing the console at start, before anything is drawn: SCRIVO_CONSOLE, and a look
// ahead at the switches and the link variable, so that the console is never the caller's
// link.
#pragma once

#include <memory>

#include "platform/console_device.h"

std::unique_ptr<ConsoleDevice> choose_console(int argc, char** argv);
