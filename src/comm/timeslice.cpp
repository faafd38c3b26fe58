// The idle routine.
#include "comm/timeslice.h"

namespace {
uint64_t slices = 0;
}

// The poll-based idle routine is the only one there is; -M keeps it as well.
void detect_multitasker() {}

void give_time_slice() { ++slices; }

uint64_t time_slices_given() { return slices; }
void reset_timeslice() { slices = 0; }
