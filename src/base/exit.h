// How the program ends: the exit codes the BBS reads, the one routine that ends a call, and
// the clean-up that runs after start-up has registered it.
#pragma once

enum ExitCode : int {
  EXIT_OK = 0,       // saved, quit when not restricted, forced quit, time limit, help
  EXIT_ABORTED = 1,  // quit confirmed in a restricted call, a restricted save that failed
  EXIT_DROPPED = 2,  // caller idle or carrier lost
  EXIT_FATAL = 3,    // no file name, no driver, the SysOp's hang-up
};

// Thrown by end_program and caught only by scrivo_main, so that a whole call can run
// in-process (tests) and still end from wherever the cause is found.
struct ProgramExit {
  int code;
  bool time_up = false;  // the time limit: the frame decides what becomes of the reply
};

[[noreturn]] void end_program(int code);
// The call's time is up: the frame saves what was typed as the reply, or aborts it.
[[noreturn]] void end_program_time_up();

// Start-up step 13: from here on every exit runs exit_cleanup.
void register_exit_cleanup();
bool exit_cleanup_registered();

// Ctrl-C and Ctrl-Break at the console: nothing happens; non-zero means "carry on".
int break_handler();
