// Quitting: the caller's Q command and the SysOp's forced quit, and the clean-up that runs
// on every exit once start-up has brought the link up.
#pragma once

// Returns only when the caller declines.
void quit_editor(bool forced);
// The quit once it is decided (the caller's answer given, or the SysOp's): never returns.
[[noreturn]] void end_quit(bool forced);
// The exit code when the time limit ends a call: in a reply, what was typed is saved as the
// reply (0), and with nothing typed or a save that failed the reply files go (1).
int time_limit_exit_code();
// Drains and gives back the line, closes files, leaves "Scrivo down..." on the local screen.
void exit_cleanup();
