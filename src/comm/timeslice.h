// Giving up the processor while there is nothing to do. There are no multitaskers to probe
// on Linux: the waits block in poll() (platform/wait), so the idle routine costs nothing.
#pragma once

#include <cstdint>

void detect_multitasker();
void give_time_slice();
// How often the idle routine was called (for tests).
uint64_t time_slices_given();
