// After an upload that did not succeed, the ZMODEM sender on the caller's side may go on
// sending: lrzsz's sz sends its file's frame again 5 s after a refusal and its cancel a minute
// later; a sender that is never answered asks again after 20 s. None of it is the caller's
// typing. While the guard is armed, everything that is ZMODEM (the headers, hex and binary,
// with the data subpackets after them, a cancel's CAN and backspace runs) is taken out of the
// caller's bytes as they arrive, and the rest passes as it came. No I/O: bytes in, bytes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How long after the last ZMODEM byte the guard stays armed: past the longest wait between
// two sends in lrzsz's schedule (60 s, before its cancel).
constexpr int64_t ZMODEM_GUARD_MS = 70 * 1000;

class ZmodemGuard {
 public:
  // Armed from now, for ZMODEM_GUARD_MS after the last ZMODEM byte it sees.
  void arm(int64_t now_ms);
  bool armed(int64_t now_ms) const { return now_ms < until_ms_ || state_ != IDLE; }
  // The bytes that arrived, into rx (rx_pos: where rx's unread bytes begin). A ZPAD ('*') is
  // passed on as it is, and taken back out of rx, while still unread, when a header follows it.
  void feed(std::string_view in, std::string& rx, std::size_t rx_pos, int64_t now_ms);

 private:
  enum State : uint8_t { IDLE, AFTER_ZDLE, CANCEL, HEADER, HEX_HEADER, HEX_END, DATA, CRC };
  void header_done();
  void seen(int64_t now_ms) { until_ms_ = now_ms + ZMODEM_GUARD_MS; }
  // One byte of a ZDLE-escaped run: false while it is the escape itself; c the byte it stands for.
  bool unescaped(uint8_t b, uint8_t& c);

  State state_ = IDLE;
  int64_t until_ms_ = INT64_MIN;
  std::size_t pads_ = 0;       // ZPADs just passed on, at rx's end
  int left_ = 0;               // bytes of the header, hex digits or CRC still to come
  bool escaped_ = false;       // the last byte was a ZDLE inside a header, data or CRC
  bool first_ = false;         // the next header byte is the frame's type
  bool data_follows_ = false;  // the header's type carries a data subpacket
  int crc_bytes_ = 2;          // 4 after a 32-bit header
  uint8_t end_ = 0;            // the subpacket's end (ZCRCE ... ZCRCW)
  int type_hex_ = 0;           // the hex header's type, from its first two digits
  std::size_t data_ = 0;       // bytes of the current subpacket
  int cans_ = 0;               // CANs in a row inside data (five end the frame)
  std::string recent_;         // the last bytes passed on before the ZPADs ("rz\r" begins a sender's start)
};
