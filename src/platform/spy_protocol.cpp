// Console socket messages: framing, frames, the node's description and the socket's name.
#include "platform/spy_protocol.h"

#include <algorithm>
#include <cstdlib>

#include "base/utf8.h"
#include "text/columns.h"

namespace {

// Turns console-socket messages into bytes and back, without touching a socket. Payloads built by
// encode_frame and encode_info travel inside the framing of append_spy_message; at the other end
// SpyReader collects raw bytes, next cuts whole messages out of them, and the matching decode
// function checks and unpacks each payload. Binary numbers go high byte first, and get16 does no
// bounds check, so its caller tests the size beforehand. Each encoder and decoder share one layout
// and must change together.
void put16(std::string& out, unsigned v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}

unsigned get16(std::string_view s, std::size_t at) {
  return (static_cast<unsigned>(static_cast<uint8_t>(s[at])) << 8) | static_cast<uint8_t>(s[at + 1]);
}

constexpr std::size_t FRAME_HEAD = 1 + 2 * 4 + 1;  // bell, cols, rows, cursor col and row, visible
constexpr uint8_t FRAME_WIDE_TAIL = 0xFF;           // never a byte of UTF-8

}  // namespace

// The length counts the payload alone, not the five header bytes: 300 bytes are announced as 0, 0,
// 1, 44. A payload above SPY_PAYLOAD_MAX makes the reader give up the whole stream.
void append_spy_message(std::string& out, char type, std::string_view payload) {
  out += type;
  const std::size_t n = payload.size();
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
  out.append(payload);
}

void SpyReader::feed(const char* data, std::size_t size) {
  if (broken_) return;
  // Everything has been read, so the buffer restarts at zero without moving any bytes.
  if (start_ > 0 && start_ == pending_.size()) {
    pending_.clear();
    start_ = 0;
  }
  pending_.append(data, size);
}

bool SpyReader::next(char& type, std::string& payload) {
  if (broken_ || pending_.size() - start_ < 5) return false;
  std::size_t n = 0;
  for (int i = 1; i <= 4; ++i) n = (n << 8) | static_cast<uint8_t>(pending_[start_ + i]);
  // Tested before waiting for the payload, so a huge length cannot make the buffer grow towards
  // it. Without a believable length the next message's start is unknown, so the reader stays
  // broken for good.
  if (n > SPY_PAYLOAD_MAX) {
    broken_ = true;
    pending_.clear();
    start_ = 0;
    return false;
  }
  // Nothing is consumed yet: start_ stays on the type byte and the header is read again on the
  // next call.
  if (pending_.size() - start_ < 5 + n) return false;
  type = pending_[start_];
  payload.assign(pending_, start_ + 5, n);
  start_ += 5 + n;
  if (start_ > 64 * 1024) {  // what was read is dropped now and then, not on every message
    pending_.erase(0, start_);
    start_ = 0;
  }
  return true;
}

std::string encode_frame(const Frame& frame, bool bell) {
  std::string out;
  // Two bytes a cell is exact for ASCII, so 80 by 25 takes 10 + 4000 bytes; longer characters make
  // the string grow.
  out.reserve(FRAME_HEAD + frame.cells.size() * 2);
  out += static_cast<char>(bell ? 1 : 0);
  put16(out, static_cast<unsigned>(frame.cols));
  put16(out, static_cast<unsigned>(frame.rows));
  put16(out, static_cast<unsigned>(frame.cursor_col));
  put16(out, static_cast<unsigned>(frame.cursor_row));
  out += static_cast<char>(frame.cursor_visible ? 1 : 0);
  for (const Cell& c : frame.cells) {
    if (c.ch < 0x80) out += static_cast<char>(c.ch);
    else if (c.ch == CELL_WIDE_TAIL) out += static_cast<char>(FRAME_WIDE_TAIL);
    else append_utf8(out, c.ch);
    out += static_cast<char>(c.attr);
  }
  return out;
}

// The frame is filled while the payload is still being checked, so after false its contents may be
// half replaced and must not be used.
bool decode_frame(std::string_view payload, Frame& frame, bool& bell) {
  if (payload.size() < FRAME_HEAD) return false;
  const unsigned cols = get16(payload, 1), rows = get16(payload, 3);
  if (cols < 1 || cols > 255 || rows < 1 || rows > 255) return false;
  // A cell takes at least two bytes, one of character and one of attribute. Checking that here
  // keeps a short payload from causing a large resize below.
  if (payload.size() < FRAME_HEAD + static_cast<std::size_t>(cols) * rows * 2) return false;
  frame.cols = static_cast<int>(cols);
  frame.rows = static_cast<int>(rows);
  frame.cursor_col = static_cast<int>(get16(payload, 5));
  frame.cursor_row = static_cast<int>(get16(payload, 7));
  // A cursor outside the grid does not reject the frame; it is only marked hidden, and its
  // position is kept as sent.
  frame.cursor_visible = payload[9] != 0 && frame.cursor_col < frame.cols && frame.cursor_row < frame.rows;
  bell = payload[0] != 0;
  frame.cells.resize(static_cast<std::size_t>(cols) * rows);
  std::size_t at = FRAME_HEAD;
  for (Cell& cell : frame.cells) {
    if (at >= payload.size()) return false;
    if (static_cast<uint8_t>(payload[at]) == FRAME_WIDE_TAIL) {
      cell.ch = CELL_WIDE_TAIL;
      ++at;
    } else if (!next_utf8_char(payload, at, cell.ch)) {
      return false;
    }
    if (at >= payload.size()) return false;
    cell.attr = static_cast<uint8_t>(payload[at++]);
  }
  // Bytes left over after the last cell make the frame malformed too.
  return at == payload.size();
}

std::string encode_info(const NodeInfo& info) {
  return std::to_string(info.node) + "\n" + info.caller + "\n" + (info.watched ? "watched" : "free") + "\n";
}

bool decode_info(std::string_view payload, NodeInfo& info) {
  const std::size_t a = payload.find('\n');
  // A missing first line end carries over into b, so the one test below covers both.
  const std::size_t b = a == std::string_view::npos ? a : payload.find('\n', a + 1);
  if (b == std::string_view::npos) return false;
  const std::string_view number = payload.substr(0, a);
  // Six digits at most, so node stays within 999999 and cannot overflow.
  if (number.empty() || number.size() > 6) return false;
  int node = 0;
  for (const char c : number) {
    if (c < '0' || c > '9') return false;
    node = node * 10 + (c - '0');
  }
  info.node = node;
  info.caller.clear();
  for (const char c : payload.substr(a + 1, b - a - 1))
    if (static_cast<uint8_t>(c) >= 0x20 && c != 0x7F) info.caller += c;
  info.watched = payload.substr(b + 1).starts_with("watched");
  return true;
}

std::string console_socket_name(int node, int process) {
  return node > 0 ? "node" + std::to_string(node) + ".sock" : "call" + std::to_string(process) + ".sock";
}

ConsoleSocketName parse_console_socket_name(const std::string& name) {
  ConsoleSocketName parsed;
  const bool numbered = name.starts_with("node");
  // Ten is the shortest possible name: four letters, one digit and the five characters of ".sock".
  if (name.size() < 10 || !(numbered || name.starts_with("call")) || !name.ends_with(".sock")) return parsed;
  // Nine characters are not digits, so "node12.sock", eleven long, leaves the two in "12".
  const std::string digits = name.substr(4, name.size() - 9);
  // Nine digits always fit an int, which keeps the atoi below in range.
  if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return parsed;
  parsed.console = true;
  parsed.numbered = numbered;
  parsed.number = std::atoi(digits.c_str());
  return parsed;
}
