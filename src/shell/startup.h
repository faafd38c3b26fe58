// Start-up: a fresh process (or a fresh in-process session) turned into an editor ready for
// the caller, in the fixed order of its steps. scrivo_main returns the exit code.
#pragma once

extern const char BANNER_PRODUCT_LINE[];
extern const char BUILD_DATE[];
extern const char BUILD_TIME[];

// Runs one whole call and returns its exit code. The console device (and, in tests, the
// clock) must be installed first.
int scrivo_main(int argc, char** argv);

// Every program-wide record back to its state at program start.
void reset_program_state();
