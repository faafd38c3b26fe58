// The FOSSIL driver interface: every operation on the caller's line is a function number
// and a value, as the BBS world's serial drivers take them. In a local call (baud 0) no call
// reaches a driver and every result is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/wait.h"

enum FossilFunction : uint8_t {
  FOSSIL_RECEIVE = 0x02,
  FOSSIL_STATUS = 0x03,
  FOSSIL_INIT = 0x04,
  FOSSIL_DEINIT = 0x05,
  FOSSIL_DTR = 0x06,
  FOSSIL_DRAIN = 0x08,
  FOSSIL_PURGE_INPUT = 0x0A,
  FOSSIL_TRANSMIT = 0x0B,
};

// Status bits: AH (high byte) and AL (low byte) of function 03h.
constexpr uint16_t STATUS_INPUT_WAITING = 0x0100;
constexpr uint16_t STATUS_OUTPUT_EMPTY = 0x4000;
constexpr uint16_t STATUS_CARRIER = 0x0080;
constexpr uint16_t FOSSIL_SIGNATURE = 0x1954;

// AL after the call. Initialise answers the signature's low byte, or 0 when there is no
// driver (no usable line): the caller says so and ends the call.
uint8_t fossil_call(uint8_t function, uint8_t value);
// Function 19h, the block write: as many of the bytes as the transmit buffer takes now (all
// of them in a local call); the count taken.
std::size_t fossil_write_block(std::string_view bytes);
// Function 03h, issued directly (AX).
uint16_t fossil_status();
// Function 0Ch, the read-ahead: the caller's next byte without taking it, looking at the line
// afresh; -1 when nothing has arrived (or in a local call).
int fossil_peek();
// Whether bytes from the caller are already in the receive buffer (no look at the line).
bool fossil_input_buffered();
// The window size the caller's telnet client reported since the last call; false when none.
bool fossil_window(int& cols, int& rows);
// Hands bytes already taken back to the receive buffer, ahead of the rest (the caller's keys
// that came along with an answer from the terminal).
void fossil_unread(std::string_view bytes);
// Waits (without spinning) for input from either side or for room on the line.
void fossil_wait(WaitFor what, int max_ms);
// The drain of the exit path: like 08h, but a carrier lost meanwhile only stops it. The call
// keeps its exit code and its files (a reply saved a moment before must not be removed).
void fossil_final_drain();

void reset_fossil();
