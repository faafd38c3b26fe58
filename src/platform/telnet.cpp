// Telnet decoder: a small state machine, one state per position inside a command.
#include "platform/telnet.h"

// Splits a Telnet byte stream into the caller's data and commands, and negotiates options. feed
// passes each byte through a state machine whose state_, verb_ and sub_ last between calls, so a
// command may be cut anywhere. Finished requests go to option, which appends its answers to
// replies; a finished window report goes to subnegotiation, which keeps the size until take_window
// collects it. greeting records its own offers and requests as settled, so it belongs before the
// client's answers are fed.
static void send_command(std::string& out, uint8_t verb, uint8_t opt) {
  out += static_cast<char>(TELNET_IAC);
  out += static_cast<char>(verb);
  out += static_cast<char>(opt);
}

// The two lists differ on purpose: echo is something only our side does, the window report
// something only the client does.
static bool we_offer(uint8_t opt) { return opt == TELNET_OPT_ECHO || opt == TELNET_OPT_SGA || opt == TELNET_OPT_BINARY; }
static bool we_take(uint8_t opt) { return opt == TELNET_OPT_SGA || opt == TELNET_OPT_BINARY || opt == TELNET_OPT_NAWS; }

constexpr std::size_t SUB_MAX = 64;  // a window report is 5 bytes; nothing longer is kept

std::string TelnetDecoder::greeting() {
  std::string out;
  send_command(out, TELNET_WILL, TELNET_OPT_ECHO);
  send_command(out, TELNET_WILL, TELNET_OPT_SGA);
  send_command(out, TELNET_DO, TELNET_OPT_SGA);
  send_command(out, TELNET_WILL, TELNET_OPT_BINARY);
  send_command(out, TELNET_DO, TELNET_OPT_BINARY);
  send_command(out, TELNET_DO, TELNET_OPT_NAWS);
  // Set before the client has answered, so its agreeing DO or WILL changes nothing and gets no
  // reply, while a refusal clears the flag and is confirmed once.
  we_do_[TELNET_OPT_ECHO] = we_do_[TELNET_OPT_SGA] = we_do_[TELNET_OPT_BINARY] = true;
  they_do_[TELNET_OPT_SGA] = they_do_[TELNET_OPT_BINARY] = they_do_[TELNET_OPT_NAWS] = true;
  return out;
}

bool TelnetDecoder::take_window(int& cols, int& rows) {
  if (!window_new_) return false;
  window_new_ = false;
  cols = window_cols_;
  rows = window_rows_;
  return true;
}

void TelnetDecoder::subnegotiation() {
  // One option byte plus two 16-bit numbers, with doubled 255s already undone by feed.
  if (sub_.size() != 5 || static_cast<uint8_t>(sub_[0]) != TELNET_OPT_NAWS) return;
  const auto at = [&](std::size_t i) { return static_cast<int>(static_cast<uint8_t>(sub_[i])); };
  // High byte first: 0, 132, 0, 50 is 132 by 50, and a width sent as 1, 4 is 260.
  const int cols = at(1) << 8 | at(2), rows = at(3) << 8 | at(4);
  // Set ahead of the zero test, so an empty report also ends window_awaited while the earlier size
  // stays.
  window_seen_ = true;
  if (cols == 0 || rows == 0) return;
  window_cols_ = cols;
  window_rows_ = rows;
  window_new_ = true;
}

// Answers a request only when it changes the option's state (the rule that stops loops).
void TelnetDecoder::option(uint8_t verb, uint8_t opt, std::string& replies) {
  switch (verb) {
    case TELNET_DO:
      if (we_do_[opt]) break;
      if (we_offer(opt)) {
        we_do_[opt] = true;
        send_command(replies, TELNET_WILL, opt);
      } else if (!refused_local_[opt]) {
        // Remembered so that a client repeating the request hears the refusal once only.
        refused_local_[opt] = true;
        send_command(replies, TELNET_WONT, opt);
      }
      break;
    case TELNET_DONT:
      if (we_do_[opt]) {
        we_do_[opt] = false;
        send_command(replies, TELNET_WONT, opt);
      }
      break;
    case TELNET_WILL:
      if (they_do_[opt]) break;
      if (we_take(opt)) {
        they_do_[opt] = true;
        send_command(replies, TELNET_DO, opt);
      } else if (!refused_remote_[opt]) {
        refused_remote_[opt] = true;
        send_command(replies, TELNET_DONT, opt);
      }
      break;
    case TELNET_WONT:
      if (they_do_[opt]) {
        // For the window option this also ends window_awaited, as no report will come.
        they_do_[opt] = false;
        send_command(replies, TELNET_DONT, opt);
      }
      break;
  }
}

void TelnetDecoder::feed(std::string_view in, std::string& data, std::string& replies) {
  for (const char c : in) {
    const auto b = static_cast<uint8_t>(c);
    switch (state_) {
      case CR:  // CR LF and CR NUL from the client are one CR
        // The CR itself was passed on when it arrived. Going back to DATA first lets any other
        // byte fall through as ordinary input, so CR CR yields two and waits again after the
        // second.
        state_ = DATA;
        if (b == '\n' || b == 0) break;
        [[fallthrough]];
      case DATA:
        if (b == TELNET_IAC) {
          state_ = IAC;
        } else {
          data += c;
          if (b == '\r') state_ = CR;
        }
        break;
      case IAC:
        if (b == TELNET_IAC) {
          data += c;
          state_ = DATA;
        } else if (b >= TELNET_WILL && b <= TELNET_DONT) {
          // The range test works because the four verbs are the consecutive values 251 to 254.
          verb_ = b;
          state_ = OPTION;
        } else if (b == TELNET_SB) {
          state_ = SUB;
          sub_.clear();
        } else {
          state_ = DATA;  // NOP, GA, AYT and the like: dropped
        }
        break;
      case OPTION:
        option(verb_, b, replies);
        state_ = DATA;
        break;
      case SUB:
        // Bytes past SUB_MAX are dropped but still read through to the closing IAC SE, so they
        // never leak into the data.
        if (b == TELNET_IAC) state_ = SUB_IAC;
        else if (sub_.size() < SUB_MAX) sub_ += c;
        break;
      case SUB_IAC:
        if (b == TELNET_SE) {
          subnegotiation();
          state_ = DATA;
        } else {
          if (b == TELNET_IAC && sub_.size() < SUB_MAX) sub_ += c;  // a doubled IAC is a 255 of the data
          // Any other byte after an IAC is dropped along with it, and the subnegotiation goes on.
          state_ = SUB;
        }
        break;
    }
  }
}

void telnet_encode(std::string_view text, std::string& out) {
  for (const char c : text) {
    out += c;
    // A single 255 would be taken by the client as the start of a command.
    if (static_cast<uint8_t>(c) == TELNET_IAC) out += c;
  }
}
