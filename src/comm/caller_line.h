// The caller's line, by what each call does. The family's DOS editors drove the line through
// a FOSSIL serial driver, one function number at a time (02h receive, 03h status, 08h drain,
// 0Ah purge, 0Bh transmit, 19h block write); here each is a call of its own over the Linux
// link named by SCRIVO_COM<n> or -C. In a local call (baud 0) nothing reaches a line: input
// is empty, output is taken whole and the status reads "no carrier, nothing waiting".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/wait.h"

struct LineStatus {
  bool carrier = false;
  bool input_waiting = false;
  bool output_empty = false;
};

// Opens and takes the line; false when there is no usable line (the caller says so and ends
// the call).
bool line_open();
// Gives the line's settings back (for a shell, at the end); the line stays open.
void line_give_back();
// Looks at the line afresh.
LineStatus line_status();
// The caller's next byte; 0 when none is waiting.
uint8_t line_receive();
// The caller's next byte without taking it, looking at the line afresh; -1 when nothing has
// arrived (or in a local call).
int line_peek();
// Whether bytes from the caller are already in the receive buffer (no look at the line).
bool line_input_buffered();
// The bytes already received and not yet read (none in a local call), for a run to be taken
// at once; line_skip_input(n) takes the first n of them.
std::string_view line_buffered_input();
void line_skip_input(std::size_t n);
// Hands bytes already taken back to the receive buffer, ahead of the rest (the caller's keys
// that came along with an answer from the terminal).
void line_unread(std::string_view bytes);
// The window size the caller's telnet client reported since the last call; false when none.
bool line_window(int& cols, int& rows);
// The size of the caller's terminal when the line is a terminal (a pty); false otherwise.
bool line_terminal_window(int& cols, int& rows);
// A telnet client was asked for its window and neither reported one nor refused yet.
bool line_window_awaited();
// One byte into the transmit buffer; false while it is full.
bool line_transmit(uint8_t byte);
// As many of the bytes as the transmit buffer takes now (all of them in a local call); the
// count taken.
std::size_t line_write(std::string_view bytes);
// Until everything sent has left, with time slices given; false when the carrier went
// meanwhile (two readings without it), for the carrier watchdog to act on.
bool line_drain();
// Whatever the caller typed and nobody read yet is dropped.
void line_purge_input();
// A ZMODEM sender's frames are taken out of what the caller sends, for as long as a sender may
// go on retrying (after an upload that did not succeed): none of it is ever a key or text.
void line_guard_against_zmodem();
// DTR down: a modem hangs up.
void line_lower_dtr();
// Waits (without spinning) for input from either side or for room on the line.
void line_wait(WaitFor what, int max_ms);
// The drain of the exit path: a carrier lost meanwhile only stops it. The call keeps its
// exit code and its files (a reply saved a moment before must not be removed).
void line_final_drain();

void reset_line();
