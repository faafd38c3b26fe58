// The caller's line, in place of the FOSSIL driver's port: a serial or terminal device, a
// descriptor the BBS left open (socket or terminal), or standard input and output, with or
// without telnet framing. Only this module touches the caller's descriptors.
//
// Output goes into a transmit buffer that is written out when it is full, when the program
// is about to wait, and at a drain; input is read ahead into a receive buffer. Descriptors
// shared with the BBS are never switched to O_NONBLOCK: sockets use MSG_DONTWAIT, anything
// else is written only after poll() says it is writable, in small pieces.
#pragma once

#include <termios.h>

#include <algorithm>
#include <cstdint>
#include <climits>
#include <memory>
#include <string>
#include <string_view>

#include "platform/link_address.h"
#include "platform/clock.h"
#include "platform/telnet.h"
#include "platform/zmodem_guard.h"

constexpr std::size_t LINK_TX_CAPACITY = 4096;
constexpr std::size_t LINK_RX_CAPACITY = 4096;
// Output that has waited this long without the line taking a byte counts as a lost carrier.
constexpr int64_t LINK_STALL_LIMIT_MS = 240 * 1000;

class Link {
 public:
  // Opens what address names; null when it cannot be used, with the reason in *why.
  static std::unique_ptr<Link> open(const LinkAddress& address, std::string* why = nullptr);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Takes the line: raw mode on a terminal, the telnet greeting. False when it is unusable.
  bool take();
  // Gives back the line settings; the descriptors stay open.
  void give_back();

  // Reads what the line has without waiting; false once the other end is gone (after the
  // bytes received before that have been read).
  bool carrier();
  bool input_waiting();
  // The next received byte; -1 when none is waiting.
  int receive();
  // The next byte without taking it; -1 when none has arrived.
  int peek();
  // Puts a byte into the transmit buffer; false while it is full and the line takes nothing.
  bool transmit(uint8_t byte);
  // As many of the bytes as the transmit buffer takes (IAC doubled on telnet); the count.
  std::size_t transmit_block(std::string_view bytes);
  // Sends what the line takes now; true when nothing is left (kernel queue included).
  bool flush();
  // True when nothing is waiting to go out (kernel queue included), without sending.
  bool output_empty();
  void purge_input();
  // Puts bytes back ahead of what is still to be read, as if they had just arrived.
  void unread(std::string_view bytes);
  void lower_dtr();

  // From now on a ZMODEM sender's frames are taken out of what arrives, for as long as a
  // sender may go on retrying (after an upload that did not succeed).
  void guard_against_zmodem() { zmodem_guard_.arm(clock_milliseconds()); }

  // After a wait the line is looked at again at once (between waits at most once a millisecond,
  // so that a listing does not spend its time in poll()).
  void look_again() { last_look_ms_ = INT64_MIN; }

  // The window size a telnet client reported since the last call (NAWS).
  bool take_window(int& cols, int& rows) { return telnet_ && telnet_decoder_.take_window(cols, rows); }
  bool window_awaited() const { return telnet_ && telnet_decoder_.window_awaited(); }
  // The size of the terminal the line is, when it is one (a caller on a pty).
  bool terminal_window(int& cols, int& rows) const;

  int in_fd() const { return in_fd_; }
  int out_fd() const { return out_fd_; }
  bool output_pending() const { return !tx_.empty(); }
  // Bytes received and not yet read: a wait must not block while there are any.
  bool input_buffered() const { return rx_pos_ < rx_.size(); }
  // Those bytes, to be taken as a run; skip_input(n) takes the first n of them.
  std::string_view buffered_input() const { return std::string_view(rx_).substr(rx_pos_); }
  void skip_input(std::size_t n) { rx_pos_ += std::min(n, rx_.size() - rx_pos_); }

 private:
  Link() = default;
  void read_ahead();
  // The other end is gone: nothing more is sent, and the carrier reads as lost.
  void lose();
  void write_some();

  int in_fd_ = -1, out_fd_ = -1;
  // A pipe or terminal written through an open file description of our own, non-blocking:
  // what the line takes goes in one write. -1 where none could be had (512-byte pieces then).
  int write_fd_ = -1;
  bool owns_fd_ = false;
  bool is_socket_ = false;
  bool is_tty_ = false;
  bool has_modem_lines_ = false;
  bool taken_ = false;
  termios saved_{};
  bool saved_valid_ = false;
  bool telnet_ = false;
  bool greeted_ = false;
  TelnetDecoder telnet_decoder_;
  ZmodemGuard zmodem_guard_;
  bool gone_ = false;         // the line takes nothing more
  bool input_ended_ = false;  // end of file from the caller
  std::string rx_;
  std::size_t rx_pos_ = 0;
  std::string tx_;
  int64_t stalled_since_ms_ = -1;
  int64_t last_look_ms_ = INT64_MIN;
};
