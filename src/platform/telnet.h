// Telnet framing for the caller's link, without I/O: the decoder takes the bytes as they
// come from the line, in pieces of any size, and gives the caller's data and the replies
// that option requests need; the encoder doubles 0xFF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr uint8_t TELNET_IAC = 255, TELNET_DONT = 254, TELNET_DO = 253, TELNET_WONT = 252, TELNET_WILL = 251,
                  TELNET_SB = 250, TELNET_SE = 240;
constexpr uint8_t TELNET_OPT_ECHO = 1, TELNET_OPT_SGA = 3;

class TelnetDecoder {
 public:
  // What the editor says at the start: it will echo and suppress go-ahead (character mode).
  std::string greeting();
  // Appends the caller's data in `in` to data and any replies to send back to replies.
  void feed(std::string_view in, std::string& data, std::string& replies);

 private:
  enum State : uint8_t { DATA, CR, IAC, OPTION, SUB, SUB_IAC };
  void option(uint8_t verb, uint8_t opt, std::string& replies);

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
