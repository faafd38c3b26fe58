// The idle routine.
#include "comm/timeslice.h"

#include "base/call.h"

// The poll-based idle routine is the only one there is; -M keeps it as well.
void detect_multitasker() {}

void give_time_slice() { ++call.time_slices; }

uint64_t time_slices_given() { return call.time_slices; }
