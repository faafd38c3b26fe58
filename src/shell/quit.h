// Quitting: the caller's Q command and the SysOp's forced quit, and the clean-up that runs
// on every exit once start-up has brought the link up.
#pragma once

// Returns only when the caller declines.
void quit_editor(bool forced);
// Drains and gives back the line, closes files, leaves "Scrivo down..." on the local screen.
void exit_cleanup();
