// The SysOp's terminal keys as the DOS keyboard gives them: plain characters, or an extended
// key (character 0 and a scan code) for the arrows, Home, End, PgUp, PgDn, Ins, Del, the
// function keys, Ctrl-Left/Right and Alt with a letter (ESC then the letter). The decoder is
// fed bytes with the time they arrived and never reads anything itself; an ESC with nothing
// after it within ESC_ALONE_MS becomes the ESC key when expire() is called.
#pragma once

#include <cstdint>
#include <vector>

#include "base/utf8.h"

constexpr int ESC_ALONE_MS = 50;

struct DosKey {
  uint32_t ch = 0;   // a character (its code point), or 0: an extended key, see scan
  uint8_t scan = 0;
  bool operator==(const DosKey&) const = default;
};

// Scan codes of the extended keys the decoder produces.
enum : uint8_t {
  SCAN_HOME = 0x47, SCAN_UP = 0x48, SCAN_PGUP = 0x49, SCAN_LEFT = 0x4B, SCAN_RIGHT = 0x4D, SCAN_END = 0x4F,
  SCAN_DOWN = 0x50, SCAN_PGDN = 0x51, SCAN_INS = 0x52, SCAN_DEL = 0x53, SCAN_CTRL_LEFT = 0x73,
  SCAN_CTRL_RIGHT = 0x74, SCAN_CTRL_END = 0x75, SCAN_CTRL_HOME = 0x77, SCAN_F1 = 0x3B,
};

// The scan code of Alt and a letter (either case); 0 for anything else.
uint8_t alt_scan_code(uint8_t letter);

class KeyDecoder {
 public:
  void feed(uint8_t byte, int64_t now_ms, std::vector<DosKey>& out);
  void expire(int64_t now_ms, std::vector<DosKey>& out);
  // When a lone ESC becomes a key (or an unfinished sequence is dropped); -1 when nothing is
  // pending.
  int64_t deadline_ms() const {
    return (state_ == GROUND || state_ == UTF8) ? -1 : esc_at_ + ESC_ALONE_MS;
  }

 private:
  enum State : uint8_t { GROUND, ESCAPE, CSI, SS3, LINUX_FKEY, UTF8 };
  void csi_final(uint8_t final, std::vector<DosKey>& out);
  void utf8_byte(uint8_t byte, int64_t now_ms, std::vector<DosKey>& out);

  State state_ = GROUND;
  int64_t esc_at_ = 0;
  int params_[4] = {};
  int nparams_ = 0;
  bool private_ = false;
  Utf8Decoder utf8_;
};
