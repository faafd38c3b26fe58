// Terminal key sequences (xterm, VT and the Linux console) turned into DOS keys.
#include "platform/key_decoder.h"

#include "text/cp437.h"

namespace {

constexpr DosKey ext(uint8_t scan) { return DosKey{0, scan}; }

// The keys of "ESC [ n ~" (ctrl: xterm's modifier says Ctrl, or rxvt's "ESC [ n ^").
uint8_t tilde_scan(int n, bool ctrl) {
  switch (n) {
    case 1: case 7: return ctrl ? SCAN_CTRL_HOME : SCAN_HOME;
    case 2: return SCAN_INS;
    case 3: return SCAN_DEL;
    case 4: case 8: return ctrl ? SCAN_CTRL_END : SCAN_END;
    case 5: return SCAN_PGUP;
    case 6: return SCAN_PGDN;
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(SCAN_F1 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(SCAN_F1 + 5 + n - 17);
    case 23: return 0x85;  // F11
    case 24: return 0x86;  // F12
    default: return 0;
  }
}

// The keys of "ESC [ letter" and "ESC O letter"; ctrl: the xterm modifier says Ctrl.
uint8_t letter_scan(uint8_t letter, bool ctrl, bool ss3) {
  switch (letter) {
    case 'A': return SCAN_UP;
    case 'B': return SCAN_DOWN;
    case 'C': return ctrl ? SCAN_CTRL_RIGHT : SCAN_RIGHT;
    case 'D': return ctrl ? SCAN_CTRL_LEFT : SCAN_LEFT;
    case 'c': return ss3 ? SCAN_CTRL_RIGHT : 0;  // rxvt's Ctrl-Right and Ctrl-Left
    case 'd': return ss3 ? SCAN_CTRL_LEFT : 0;
    case 'H': return ctrl ? SCAN_CTRL_HOME : SCAN_HOME;
    case 'F': return ctrl ? SCAN_CTRL_END : SCAN_END;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<uint8_t>(SCAN_F1 + letter - 'P');
    default: return 0;
  }
}

}  // namespace

uint8_t alt_scan_code(uint8_t letter) {
  static constexpr uint8_t SCAN[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                       0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (letter >= 'a' && letter <= 'z') return SCAN[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return SCAN[letter - 'A'];
  return 0;
}

void KeyDecoder::csi_final(uint8_t final, std::vector<DosKey>& out) {
  if (private_) return;  // "ESC [ ?" and the like are replies and reports, not keys
  uint8_t scan = 0;
  const bool ctrl = nparams_ >= 2 && ((params_[1] - 1) & 4);  // "ESC [ 1 ; 5 D", "ESC [ 4 ; 5 ~"
  if (final == '~' || final == '^') scan = tilde_scan(params_[0], ctrl || final == '^');
  else scan = letter_scan(final, ctrl, false);
  if (scan) out.push_back(ext(scan));
}

void KeyDecoder::utf8_byte(uint8_t byte, int64_t now_ms, std::vector<DosKey>& out) {
  uint32_t cp = 0;
  bool again = false;
  const Utf8Decoder::Result r = utf8_.feed(byte, cp, again);
  if (r == Utf8Decoder::MORE) return;
  state_ = GROUND;
  if (again) feed(byte, now_ms, out);  // the sequence was broken off: the byte is a key of its own
  else if (r == Utf8Decoder::CHAR)
    if (cp >= 0xA0) out.push_back(DosKey{cp, 0});  // a C1 control is no key
}

void KeyDecoder::feed(uint8_t byte, int64_t now_ms, std::vector<DosKey>& out) {
  switch (state_) {
    case GROUND:
      if (byte == 0x1B) {
        state_ = ESCAPE;
        esc_at_ = now_ms;
      } else if (lead_length(byte) > 1) {
        state_ = UTF8;
        utf8_.reset();
        utf8_byte(byte, now_ms, out);
      } else if (byte != 0 && byte < 0x80) {
        out.push_back(DosKey{byte, 0});
      }  // NUL and stray continuation bytes are dropped
      break;
    case ESCAPE:
      if (byte == '[') {
        state_ = CSI;
        nparams_ = 0;
        private_ = false;
        params_[0] = params_[1] = params_[2] = params_[3] = 0;
      } else if (byte == 'O') {
        state_ = SS3;
      } else if (byte == 0x1B) {
        out.push_back(DosKey{0x1B, 0});  // the first ESC was the key itself
        esc_at_ = now_ms;
      } else {
        state_ = GROUND;
        if (const uint8_t scan = alt_scan_code(byte)) out.push_back(ext(scan));
      }
      break;
    case CSI:
      if (byte >= '0' && byte <= '9') {
        if (nparams_ == 0) nparams_ = 1;
        int& p = params_[nparams_ - 1];
        if (p < 10000) p = p * 10 + (byte - '0');
      } else if (byte == ';') {
        if (nparams_ == 0) nparams_ = 1;
        if (nparams_ < 4) ++nparams_;
      } else if (byte >= 0x3C && byte <= 0x3F) {
        private_ = true;
      } else if (byte == '[' && nparams_ == 0) {
        state_ = LINUX_FKEY;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = GROUND;
        csi_final(byte, out);
      } else if (byte < 0x20 || byte > 0x7E) {
        state_ = GROUND;  // not a key sequence after all
      }
      break;
    case SS3:
      state_ = GROUND;
      if (const uint8_t scan = letter_scan(byte, false, true)) out.push_back(ext(scan));
      break;
    case LINUX_FKEY:  // "ESC [ [ A" .. "ESC [ [ E" are F1 .. F5
      state_ = GROUND;
      if (byte >= 'A' && byte <= 'E') out.push_back(ext(static_cast<uint8_t>(SCAN_F1 + byte - 'A')));
      break;
    case UTF8:
      utf8_byte(byte, now_ms, out);
      break;
  }
}

void KeyDecoder::expire(int64_t now_ms, std::vector<DosKey>& out) {
  if (deadline_ms() < 0 || now_ms < deadline_ms()) return;
  // A terminal sends a sequence in one piece: one left unfinished this long was typed by hand.
  if (state_ == ESCAPE) out.push_back(DosKey{0x1B, 0});
  state_ = GROUND;
}
