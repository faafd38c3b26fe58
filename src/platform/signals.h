// Signals: breaks do nothing, a broken pipe is an error return rather than death, SIGTERM
// and SIGHUP are noted for the waits to end the call, and a fatal signal runs the clean-up the
// top layer gave before the process dies.
#pragma once

// cleanup runs, async-signal-safe, when a fatal signal ends the process (the console
// terminal's settings back, the console socket removed).
void install_signal_handlers(void (*cleanup)());

// True once SIGTERM or SIGHUP has arrived (the BBS wants the node back).
bool termination_requested();
// True once after each change of the console terminal's size.
bool take_window_changed();
// How many window-size signals have come: for a second reader of them (the caller's
// terminal, when the caller's line is one), which must not take the console's news.
int window_changes();
void reset_signal_state();
