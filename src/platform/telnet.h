// Telnet framing for the caller's link, without I/O: the decoder takes the bytes as they
// come from the line, in pieces of any size, and gives the caller's data and the replies
// that option requests need; the encoder doubles 0xFF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr uint8_t TELNET_IAC = 255, TELNET_DONT = 254, TELNET_DO = 253, TELNET_WONT = 252, TELNET_WILL = 251,
                  TELNET_SB = 250, TELNET_SE = 240;
constexpr uint8_t TELNET_OPT_BINARY = 0, TELNET_OPT_ECHO = 1, TELNET_OPT_SGA = 3, TELNET_OPT_NAWS = 31;

class TelnetDecoder {
 public:
  // What the editor says at the start, as BBS telnet servers say it: it will echo and
  // suppress go-ahead (character mode), 8-bit data both ways (BINARY), and the client is
  // asked for its window size (NAWS). A client that refuses any of it still works.
  std::string greeting();
  // Appends the caller's data in `in` to data and any replies to send back to replies.
  void feed(std::string_view in, std::string& data, std::string& replies);
  // The window size the client last reported, once per report; a 0 by 0 report (some
  // mobile clients send one) is no report.
  bool take_window(int& cols, int& rows);
  // The client was asked for its window, has not refused, and has not reported one yet.
  bool window_awaited() const { return they_do_[TELNET_OPT_NAWS] && !window_seen_; }

 private:
  enum State : uint8_t { DATA, CR, IAC, OPTION, SUB, SUB_IAC };
  void option(uint8_t verb, uint8_t opt, std::string& replies);
  void subnegotiation();

  std::string sub_;  // the subnegotiation being read (its first bytes only)
  int window_cols_ = 0, window_rows_ = 0;
  bool window_new_ = false;
  bool window_seen_ = false;  // any report, a 0 by 0 one too

  State state_ = DATA;
  uint8_t verb_ = 0;
  // Per option: what we do (WILL accepted) and what we asked the client to do, so that a
  // request is answered only when it changes something and negotiation never loops.
  bool we_do_[256] = {};
  bool they_do_[256] = {};
  bool refused_local_[256] = {};
  bool refused_remote_[256] = {};
};

// Appends text to out with every 0xFF doubled.
void telnet_encode(std::string_view text, std::string& out);
