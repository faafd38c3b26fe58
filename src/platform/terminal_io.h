// What the SysOp's terminal needs wherever it is driven from (the terminal console here, the
// spy on another terminal): reads and writes that never block for long, raw mode, the locale's
// charset, and a program run in the foreground with the terminal's own settings.
#pragma once

#include <termios.h>

#include <cstddef>
#include <functional>

// Puts colours, line wrap and the cursor back as a shell expects them.
constexpr char TERMINAL_RESTORE_SEQUENCE[] = "\x1b[0m\x1b[?7h\x1b[?25h";

// Reads what a descriptor has without waiting (it may be shared: no O_NONBLOCK): the count,
// 0 for nothing yet, -1 when it has ended.
int read_ready(int fd, char* buf, int max);
// Writes everything, waiting while the descriptor takes nothing; false when it fails.
bool write_all(int fd, const char* data, std::size_t size);
// Whether the locale (LC_ALL, LC_CTYPE, LANG) speaks UTF-8; true when none is named.
bool locale_is_utf8();
// The settings for keys as bytes: no echo, no line editing, no signals from keys (Ctrl-C
// arrives as a byte), no output processing (frames carry their own cursor moves).
termios raw_terminal_settings(const termios& cooked);

// Runs program (no arguments) on the terminal in_fd/out_fd in a process group of its own,
// the terminal's foreground group when it is the caller's controlling terminal, in folder dir
// when given, and waits for it. Meanwhile stop is asked about ten times a second (a signal
// asks at once); when it says so, the group is ended (SIGHUP, SIGKILL after a second). The
// terminal's settings are the caller's business. False when the program could not be started.
bool run_on_terminal(int in_fd, int out_fd, const char* program, const char* dir,
                     const std::function<bool()>& stop);
