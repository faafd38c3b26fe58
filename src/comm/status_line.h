// The SysOp's status row, the screen's last row: who is on, at what speed, which message
// file, the chat mark and the minutes left. Drawn straight into the grid, outside the text
// window, with the cursor put back after every part.
#pragma once

#include <cstdint>

enum StatusPart : uint8_t { STATUS_CLEAR = 0, STATUS_IDENTITY = 1, STATUS_TIME = 2 };
constexpr uint8_t STATUS_ATTR = 0x70;

void show_status_line(uint8_t part);
// The whole line: the identity part, then the time.
void redraw_status_line();

// The whole minutes left of seconds_left, as every place that shows them shows them: at least
// 1 while the call lasts (the status row, the full screen's header, the menu).
long minutes_shown(int64_t seconds_left);
