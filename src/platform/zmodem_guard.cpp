// The ZMODEM guard: a sender's frames taken out of the caller's bytes.
#include "platform/zmodem_guard.h"

#include <algorithm>

namespace {
constexpr uint8_t ZPAD = '*', ZDLE = 0x18, ZBIN = 'A', ZHEX = 'B', ZBIN32 = 'C', BS = 0x08;
constexpr uint8_t ZCRCE = 'h', ZCRCG = 'i', ZCRCQ = 'j', ZCRCW = 'k', ZRUB0 = 'l', ZRUB1 = 'm';
// Frame types followed by a data subpacket: ZSINIT, ZFILE, ZDATA, ZCOMMAND.
bool carries_data(int type) { return type == 2 || type == 4 || type == 10 || type == 18; }
// A subpacket longer than ZMODEM's 8 KB blocks is no subpacket: the guard has lost its place.
constexpr std::size_t SUBPACKET_MAX = 8192 + 64;
int hex_value(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  return -1;
}
}  // namespace

void ZmodemGuard::arm(int64_t now_ms) {
  seen(now_ms);
  state_ = IDLE;
  pads_ = 0;
  recent_.clear();
}

bool ZmodemGuard::unescaped(uint8_t b, uint8_t& c) {
  if (b == ZDLE) {
    if (++cans_ >= 5) state_ = CANCEL;  // five CANs in a row: the sender gives up
    escaped_ = true;
    return false;
  }
  cans_ = 0;
  if (escaped_) {
    escaped_ = false;
    c = b == ZRUB0 ? 0x7F : b == ZRUB1 ? 0xFF : static_cast<uint8_t>(b ^ 0x40);
    return true;
  }
  c = b;
  return true;
}

void ZmodemGuard::header_done() {
  escaped_ = false;
  cans_ = 0;
  if (data_follows_) {
    state_ = DATA;
    data_ = 0;
  } else {
    state_ = IDLE;
  }
}

void ZmodemGuard::feed(std::string_view in, std::string& rx, std::size_t rx_pos, int64_t now_ms) {
  if (!armed(now_ms)) {
    rx.append(in);
    return;
  }
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto b = static_cast<uint8_t>(in[i]);
    if (state_ != IDLE) seen(now_ms);
    switch (state_) {
      case IDLE:
        if (!armed(now_ms)) {  // the guard's time is over: the rest as it came
          rx.append(in.substr(i));
          return;
        }
        if (b == ZDLE) {
          state_ = AFTER_ZDLE;
          seen(now_ms);
          break;
        }
        rx.push_back(static_cast<char>(b));
        if (b == ZPAD) {
          ++pads_;
        } else {
          pads_ = 0;
          recent_.push_back(static_cast<char>(b));
          if (recent_.size() > 3) recent_.erase(0, 1);
        }
        break;
      case AFTER_ZDLE:
        if (b == ZBIN || b == ZBIN32 || b == ZHEX) {
          // A header: the ZPADs before it, and sz's "rz\r" before those, were no typing either
          // (taken back while nobody has read them yet).
          std::size_t back = pads_ + (recent_ == "rz\r" ? 3 : 0);
          if (back > pads_ && rx.size() < rx_pos + back) back = pads_;
          back = std::min(back, rx.size() - std::min(rx.size(), rx_pos));
          rx.resize(rx.size() - back);
          pads_ = 0;
          recent_.clear();
          escaped_ = false;
          cans_ = 0;
          first_ = true;
          if (b == ZHEX) {
            state_ = HEX_HEADER;
            left_ = 14;
            type_hex_ = 0;
          } else {
            state_ = HEADER;
            left_ = b == ZBIN ? 7 : 9;
            crc_bytes_ = b == ZBIN ? 2 : 4;
          }
        } else if (b == ZDLE) {
          state_ = CANCEL;  // a run of CANs: a cancel
        } else {  // a lone CAN: gone, and what followed it looked at as it is
          state_ = IDLE;
          --i;
        }
        break;
      case CANCEL:
        if (b != ZDLE && b != BS) {  // the cancel's CANs and the backspaces after them
          state_ = IDLE;
          --i;
        }
        break;
      case HEADER: {
        uint8_t c = 0;
        if (!unescaped(b, c)) break;
        if (first_) data_follows_ = carries_data(c), first_ = false;
        if (--left_ == 0) header_done();
        break;
      }
      case HEX_HEADER:
        if (left_ > 12) type_hex_ = type_hex_ * 16 + std::max(0, hex_value(b));
        if (--left_ == 0) {
          state_ = HEX_END;
          left_ = 3;
        }
        break;
      case HEX_END:  // CR, LF (either with its high bit) and an XON, as a header's end has them
        if ((b & 0x7F) == '\r' || (b & 0x7F) == '\n' || (b & 0x7F) == 0x11) {
          if (--left_ == 0) state_ = IDLE;
        } else {
          state_ = IDLE;
          --i;
        }
        if (state_ == IDLE && carries_data(type_hex_) && first_) {
          data_follows_ = true;
          crc_bytes_ = 2;
          first_ = false;
          header_done();
        }
        break;
      case DATA:
        if (b == ZDLE) {
          if (++cans_ >= 5) state_ = CANCEL;
          escaped_ = true;
          break;
        }
        cans_ = 0;
        if (escaped_ && b >= ZCRCE && b <= ZCRCW) {
          escaped_ = false;
          end_ = b;
          state_ = CRC;
          left_ = crc_bytes_;
          break;
        }
        escaped_ = false;
        if (++data_ > SUBPACKET_MAX) state_ = IDLE;
        break;
      case CRC: {
        uint8_t c = 0;
        if (!unescaped(b, c)) break;
        if (--left_ > 0) break;
        if (end_ == ZCRCG || end_ == ZCRCQ) {  // more subpackets follow
          state_ = DATA;
          data_ = 0;
        } else if (end_ == ZCRCW) {  // an XON follows
          state_ = HEX_END;
          left_ = 1;
          first_ = false;
        } else {
          state_ = IDLE;
        }
        break;
      }
    }
  }
}
