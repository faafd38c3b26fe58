// Signals: breaks do nothing, a broken pipe is an error return rather than death, SIGTERM
// and SIGHUP are noted for the waits to end the call, and a fatal signal gives the terminal
// its settings back before the process dies.
#pragma once

void install_signal_handlers();

// True once SIGTERM or SIGHUP has arrived (the BBS wants the node back).
bool termination_requested();
// True once after each change of the console terminal's size.
bool take_window_changed();
void reset_signal_state();
