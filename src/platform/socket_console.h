// The SysOp's console on a Unix socket, for BBSes that run doors without a terminal. The grid
// is kept as for a terminal; a spy (`scrivo --spy`) attaches, gets the whole screen as frames
// and sends the SysOp's keys. One spy at a time; whatever a spy does, the caller never waits
// for it: every socket is non-blocking, and a spy that falls behind gets the latest whole
// frame once it catches up (at most one frame is ever queued).
#pragma once

#include <memory>
#include <string>

#include "platform/console_device.h"

// path is the socket itself, or with is_folder the folder where name_node() makes
// node<N>.sock. A socket that cannot be made leaves the grid unwatched (the reason goes to
// standard error when that is a log file).
std::unique_ptr<ConsoleDevice> make_socket_console(const std::string& path, bool is_folder);

// The socket file removed from a signal handler (async-signal-safe).
void socket_console_emergency_remove();
