// What the SysOp's terminal needs wherever it is driven from (the terminal console here, the
// spy on another terminal): reads and writes that never block for long, raw mode, the locale's
// charset, and a program run in the foreground with the terminal's own settings.
#pragma once

#include <termios.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Puts colours, line wrap and the cursor back as a shell expects them.
constexpr char TERMINAL_RESTORE_SEQUENCE[] = "\x1b[0m\x1b[?7h\x1b[?25h";

// Reads what a descriptor has without waiting (it may be shared: no O_NONBLOCK): the count,
// 0 for nothing yet, -1 when it has ended.
int read_ready(int fd, char* buf, int max);
// Writes everything, waiting while the descriptor takes nothing; false when it fails.
bool write_all(int fd, const char* data, std::size_t size);
// The terminal's size; false when out_fd is not a terminal that knows it.
bool terminal_size(int out_fd, int& cols, int& rows);
// Whether the locale (LC_ALL, LC_CTYPE, LANG) speaks UTF-8; true when none is named.
bool locale_is_utf8();
// The settings for keys as bytes: no echo, no line editing, no signals from keys (Ctrl-C
// arrives as a byte), no output processing (frames carry their own cursor moves).
termios raw_terminal_settings(const termios& cooked);

// The text a terminal may be given from elsewhere: printable ASCII and line ends (as CR LF)
// only, so that nothing reaches the terminal raw.
std::string terminal_safe_text(std::string_view text);
// What goes before a shell: the terminal's colours and cursor back, the cursor on the given
// row (1-based), and the message.
std::string shell_intro(int row, std::string_view message);

// Runs program (no arguments) on the terminal in_fd/out_fd in a process group of its own,
// the terminal's foreground group when it is the caller's controlling terminal, in folder dir
// when given, and waits for it. Meanwhile stop is asked about ten times a second (a signal
// asks at once); when it says so, the group is ended (SIGHUP, SIGKILL after a second). The
// terminal's settings are the caller's business. False when the program could not be started.
bool run_on_terminal(int in_fd, int out_fd, const char* program, const char* dir,
                     const std::function<bool()>& stop);
