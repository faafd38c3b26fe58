// get_key, the SysOp's keys and the caller's cursor sequences.
#include "comm/keys.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "base/call.h"
#include "base/call_scoped.h"
#include "base/edit_keys.h"
#include "base/exit.h"
#include "base/scope_exit.h"
#include "base/utf8.h"
#include "comm/caller_line.h"
#include "comm/paste.h"
#include "text/cp437.h"
#include "comm/output.h"
#include "comm/status_line.h"
#include "comm/timeslice.h"
#include "comm/carrier.h"
#include "comm/watchdog.h"
#include "platform/clock.h"
#include "platform/key_decoder.h"
#include "platform/local_keyboard.h"
#include "platform/memory.h"
#include "platform/signals.h"

// call.after_cr: the caller's last byte was CR, so an LF right after it is dropped.

namespace {
SysopActions sysop_actions;
}

void set_sysop_actions(const SysopActions& actions) { sysop_actions = actions; }

uint32_t bytes_free() {
  return static_cast<uint32_t>(std::min<uint64_t>(available_memory_bytes(), UINT32_MAX));
}

// A key that does its work and gives the prompt nothing restarts the idle clock.
static uint8_t acted_on() {
  call.last_activity = check_time_left();
  return 0;
}

// A cursor key as the line editor takes it, or as the full screen does.
static uint32_t key_for(uint32_t full_screen, uint32_t line) { return call.full_screen_keys ? full_screen : line; }

// In a local call the SysOp is the caller: on the full screen his Up, Down and PgDn move too,
// in place of the time and memory keys, which stay his in a call with a remote caller.
static bool sysop_is_the_caller() { return call.full_screen_keys && call.settings.baud == 0; }

uint32_t handle_sysop_key(uint8_t scan) {
  const uint8_t saved_paging = call.paging_mode;
  call.paging_mode = PAGING_OFF;
  const ScopeExit restore([&] { call.paging_mode = saved_paging; });
  switch (scan) {
    case SCAN_ALT_H:  // hang up
      line_lower_dtr();
      end_program(EXIT_FATAL);
    case SCAN_ALT_J:  // the shell
      if (sysop_actions.shell) sysop_actions.shell();
      return acted_on();
    case SCAN_ALT_X:  // forced quit
      if (sysop_actions.quit) sysop_actions.quit();
      return acted_on();
    case SCAN_ALT_C:  // chat
      call.chat_active = !call.chat_active;
      if (call.chat_active && sysop_actions.chat) sysop_actions.chat();
      return '\r';
    case SCAN_HOME: return key_for(FS_HOME, KEY_ERASE_LINE);
    case SCAN_UP:
      if (sysop_is_the_caller()) return FS_UP;
      call.settings.end_time += 60;
      show_status_line(STATUS_TIME);
      return acted_on();
    case SCAN_LEFT: return key_for(FS_LEFT, KEY_BACKSPACE);
    case SCAN_RIGHT: return key_for(FS_RIGHT, KEY_TEMPLATE_CHAR);
    case SCAN_END: return key_for(FS_END, KEY_TEMPLATE_REST);
    case SCAN_DOWN:
      if (sysop_is_the_caller()) return FS_DOWN;
      check_time_left();
      call.settings.end_time -= 60;
      show_status_line(STATUS_TIME);
      return acted_on();
    case SCAN_PGDN:
      if (sysop_is_the_caller()) return FS_PAGE_DOWN;
      print_fmt("\n%c%lu bytes free.\n", 4, static_cast<unsigned long>(bytes_free()));
      return acted_on();
    case SCAN_INS: return key_for(FS_INSERT, KEY_TEMPLATE_SPACE);
    case SCAN_DEL: return key_for(FS_DELETE, KEY_TEMPLATE_BACK);
    case SCAN_PGUP:
      if (call.full_screen_keys) return FS_PAGE_UP;
      return acted_on();
    case SCAN_F1:
      if (call.full_screen_keys) return FS_HELP;
      return acted_on();
    case SCAN_CTRL_HOME: return key_for(FS_TEXT_START, KEY_ERASE_LINE);
    case SCAN_CTRL_END: return key_for(FS_TEXT_END, KEY_TEMPLATE_REST);
    case SCAN_CTRL_LEFT: return KEY_ERASE_WORD;
    case SCAN_CTRL_RIGHT: return KEY_TEMPLATE_WORD;
    default: return acted_on();
  }
}

// The wait for the caller's next byte, bounded in time: false when none came.
static bool next_caller_byte(uint8_t& byte) {
  const int64_t deadline = clock_milliseconds() + 250;
  for (;;) {
    if (check_carrier()) {
      byte = line_receive();
      return true;
    }
    give_time_slice();
    const int64_t left = deadline - clock_milliseconds();
    if (left <= 0) return false;
    line_wait(WaitFor::INPUT, static_cast<int>(left));
  }
}

// The same sequences as the full-screen editor's keys.
static uint32_t full_screen_sequence_code(bool ss3, int first, bool ctrl, uint8_t final) {
  switch (final) {
    case 'A': return FS_UP;
    case 'B': return FS_DOWN;
    case 'C': return FS_RIGHT;
    case 'D': return FS_LEFT;
    case 'H': return ctrl ? FS_TEXT_START : FS_HOME;
    case 'F': return ctrl ? FS_TEXT_END : FS_END;
    case 'P': return ss3 || first == 1 ? uint32_t{FS_HELP} : 0u;  // F1
    case '~':
      if (ss3) return 0;
      switch (first) {
        case 1: case 7: return ctrl ? FS_TEXT_START : FS_HOME;
        case 2: return FS_INSERT;
        case 3: return FS_DELETE;
        case 4: case 8: return ctrl ? FS_TEXT_END : FS_END;
        case 5: return FS_PAGE_UP;
        case 6: return FS_PAGE_DOWN;
        case 11: return FS_HELP;
        case 200: return FS_PASTE;  // a paste's own close, outside one, is no key
        default: return 0;
      }
    default: return 0;
  }
}

uint32_t caller_sequence_code(bool ss3, std::string_view params, uint8_t final) {
  if (!params.empty() && params[0] >= '<') return 0;  // "ESC [ ?" and the like: reports, not keys
  if (!ss3 && final == '~' && params == "200") return FS_PASTE;  // a paste, wherever it comes: text, never keys
  int fields[2] = {0, 0};  // the key number and xterm's modifier (1 + Shift 1, Alt 2, Ctrl 4)
  int field = 0;
  for (const char c : params) {
    if (c == ';') ++field;
    else if (c >= '0' && c <= '9' && field < 2 && fields[field] < 1000) fields[field] = fields[field] * 10 + (c - '0');
  }
  const int first = fields[0];
  const bool ctrl = fields[1] > 1 && ((fields[1] - 1) & 4);
  if (call.full_screen_keys) return full_screen_sequence_code(ss3, first, ctrl, final);
  switch (final) {
    case 'A': return KEY_ERASE_LINE;
    case 'B': return KEY_TEMPLATE_REST;
    case 'C': return ctrl ? KEY_TEMPLATE_WORD : KEY_TEMPLATE_CHAR;
    case 'D': return ctrl ? KEY_ERASE_WORD : KEY_BACKSPACE;
    case 'H': return KEY_ERASE_LINE;
    case 'F': return KEY_TEMPLATE_REST;
    case '~':
      if (ss3) return 0;
      switch (first) {
        case 1: case 7: return KEY_ERASE_LINE;  // Home
        case 2: return KEY_TEMPLATE_SPACE;      // Insert
        case 3: return KEY_TEMPLATE_BACK;       // Delete
        case 4: case 8: return KEY_TEMPLATE_REST;  // End
        default: return 0;            // PgUp, PgDn, the function keys
      }
    default: return 0;
  }
}

namespace {
// The last paste's characters, and how far the prompts took them.
struct Pasted {
  std::u32string text;
  std::size_t taken = 0;
  bool goes_on = false;  // the next line of the message takes up where the last one left it
} pasted;
const CallScoped paste_of_the_call{[] { pasted = Pasted{}; }};
}  // namespace

// What comes after "ESC [ 200 ~", up to its close or a quiet half second, however long.
static void read_paste() {
  PasteReader reader;
  int64_t quiet_until = clock_milliseconds() + PASTE_QUIET_MS;
  for (;;) {
    // What has arrived is taken as it comes, the line looked at afresh each time it runs out: a
    // long paste is read without a wait between its pieces.
    if (line_input_buffered() || line_peek() >= 0 || check_carrier()) {
      if (!reader.feed(line_receive())) break;
      quiet_until = clock_milliseconds() + PASTE_QUIET_MS;
      continue;
    }
    give_time_slice();
    const int64_t left = quiet_until - clock_milliseconds();
    if (left <= 0) break;
    line_wait(WaitFor::INPUT, static_cast<int>(left));
  }
  call.after_cr = false;
  pasted = Pasted{pasted_characters(reader.bytes(), call.settings.charset == 1, call.colour_form)};
}

std::u32string take_paste() {
  std::u32string rest = pasted.text.substr(std::min(pasted.taken, pasted.text.size()));
  pasted = Pasted{};
  return rest;
}

std::u32string_view paste_left() { return std::u32string_view(pasted.text).substr(std::min(pasted.taken, pasted.text.size())); }

void paste_taken(std::size_t n, bool goes_on) {
  pasted.taken += n;
  pasted.goes_on = goes_on && pasted.taken < pasted.text.size();
  if (!pasted.goes_on) pasted = Pasted{};
}

bool paste_goes_on() { return pasted.goes_on; }

void drop_paste() { pasted = Pasted{}; }

void ask_for_bracketed_paste(bool on) {
  if (call.settings.baud != 0) line_write(on ? "\x1b[?2004h" : "\x1b[?2004l");
}

uint32_t read_arrow_sequence() {
  uint8_t b;
  if (!next_caller_byte(b)) return call.full_screen_keys ? 0x1Bu : 0u;  // ESC alone: the full screen's menu key
  if (b != '[' && b != 'O') return 0;  // ESC and one byte: an Alt key, dropped with it
  const bool ss3 = b == 'O';
  std::string params;
  // The whole sequence is taken, however long: parameters, intermediates, then the final byte.
  for (int taken = 0; taken < CALLER_SEQUENCE_MAX; ++taken) {
    if (!next_caller_byte(b)) return 0;
    if (b >= 0x40 && b <= 0x7E) {
      const uint32_t code = caller_sequence_code(ss3, params, b);
      if (code == FS_PASTE) read_paste();
      return code;
    }
    if (b < 0x20 || b > 0x3F) return 0;  // not a sequence after all
    if (params.size() < 16) params.push_back(static_cast<char>(b));
  }
  return 0;
}

uint32_t get_key() {
  if (termination_requested()) carrier_lost();  // the BBS wants the node back
  if (local_key_waiting()) {
    const uint32_t ch = local_key_read();
    if (ch != 0) return ch;
    if (const uint32_t code = handle_sysop_key(static_cast<uint8_t>(local_key_read()))) return code;
  }
  if (call.settings.baud == 0) {
    if (local_keyboard_ended()) {  // nobody left who could type
      local_print("\nUser time-out...\n");
      end_program(EXIT_DROPPED);
    }
    give_time_slice();
    return 0;
  }
  // What is dropped (a sequence that is no key, a NUL, the LF of CR LF) must not make the
  // caller's next byte wait: it is looked at at once. Bytes already received are taken
  // without asking the line's status: they count even when the carrier has gone since.
  while (line_input_buffered() || check_carrier()) {
    const uint8_t b = line_receive();
    const bool lf_after_cr = b == '\n' && call.after_cr;
    call.after_cr = b == '\r';
    if (lf_after_cr) continue;  // CR LF is one Enter
    uint32_t key = b == '\n' ? '\r' : b;  // and LF alone is Enter too
    if (call.settings.charset == 1) {
      if (b >= 0x80 || call.utf8_keys.pending()) key = utf8_key(b);
    } else if (b >= 0x80) {
      key = cp437_code_point(b);  // a code page 437 caller's letters and signs
    }
    if (key == 0x1B) key = read_arrow_sequence();
    if (key != 0) return key;
  }
  return 0;
}

std::string_view typed_run() {
  // The SysOp's keyboard is looked at by get_key, at each key that is no plain text and
  // whenever what has arrived runs out: a key read then comes before the next run.
  if (call.settings.baud == 0 || termination_requested() || call.utf8_keys.pending() || local_key_buffered()) return {};
  return line_buffered_input();
}

uint32_t typed_character(std::string_view run, std::size_t& length) {
  if (run.empty() || static_cast<uint8_t>(run[0]) < 0x80) return 0;
  if (call.settings.charset != 1) {
    length = 1;
    return cp437_code_point(static_cast<uint8_t>(run[0]));
  }
  std::size_t end = 0;
  uint32_t cp = 0;
  if (!next_utf8_char(run, end, cp)) return 0;  // malformed or not all here: byte by byte
  length = end;
  return cp;
}

void take_typed_run(std::size_t n) {
  if (n == 0) return;
  line_skip_input(n);
  call.after_cr = false;
}

void take_caller_window() {
  int cols = 0, rows = 0;
  if (!line_window(cols, rows)) return;
  call.caller_window_known = true;
  take_window(call.settings, WindowSource::CLIENT, cols, rows);
}

void await_caller_window(int max_ms) {
  if (call.settings.was_given('W') && call.settings.was_given('L')) return;
  const int64_t until = clock_milliseconds() + max_ms;
  // Keys typed meanwhile end the wait: a client reports before its caller types.
  while (line_window_awaited() && !line_input_buffered()) {
    const int64_t left = until - clock_milliseconds();
    if (left <= 0) break;
    line_wait(WaitFor::INPUT, static_cast<int>(left));
    line_peek();  // what arrived is read, the telnet commands taken out
  }
  take_caller_window();
}

uint32_t utf8_key(uint8_t byte) {
  uint32_t cp = 0;
  bool again = false;
  Utf8Decoder::Result r = call.utf8_keys.feed(byte, cp, again);
  if (again) r = call.utf8_keys.feed(byte, cp, again);  // what broke a sequence off is taken itself
  if (r != Utf8Decoder::CHAR) return 0;  // part of a character, or refused: dropped
  return cp;
}

bool typed_ahead() {
  // The caller's line only: the local keyboard is the SysOp's, or a script feeding keys.
  if (call.settings.baud == 0) return false;
  if (call.after_cr && line_peek() == '\n') {  // the rest of the Enter just taken
    line_receive();
    call.after_cr = false;
  }
  return line_peek() >= 0;
}

void discard_typed_ahead() {
  line_purge_input();
  call.after_cr = false;
}
