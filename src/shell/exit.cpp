// Ending the program: the exit routine and the clean-up registration.
#include "shell/exit.h"

static bool cleanup_registered = false;

void end_program(int code) { throw ProgramExit{code}; }

void end_program_time_up() { throw ProgramExit{EXIT_OK, true}; }

void register_exit_cleanup() { cleanup_registered = true; }
bool exit_cleanup_registered() { return cleanup_registered; }
void reset_exit_state() { cleanup_registered = false; }

int break_handler() { return 1; }
