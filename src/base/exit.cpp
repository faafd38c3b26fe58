// Ending the program: the exit routine and the clean-up registration.
#include "base/exit.h"

#include "base/call.h"


void end_program(int code) { throw ProgramExit{code}; }

void end_program_time_up() { throw ProgramExit{EXIT_OK, true}; }

void register_exit_cleanup() { call.cleanup_registered = true; }
bool exit_cleanup_registered() { return call.cleanup_registered; }

int break_handler() { return 1; }
