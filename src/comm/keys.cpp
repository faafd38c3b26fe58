// get_key, the SysOp's keys and the caller's cursor sequences.
#include "comm/keys.h"

#include <algorithm>

#include "comm/fossil.h"
#include "comm/output.h"
#include "comm/sysop.h"
#include "comm/timeslice.h"
#include "comm/watchdog.h"
#include "console/status_line.h"
#include "edit/input_line.h"
#include "platform/clock.h"
#include "platform/key_decoder.h"
#include "platform/local_keyboard.h"
#include "platform/memory.h"
#include "platform/signals.h"
#include "shell/exit.h"
#include "shell/quit.h"
#include "shell/settings.h"

uint8_t chat_active = 0;

void reset_keys() { chat_active = 0; }

uint32_t bytes_free() {
  return static_cast<uint32_t>(std::min<uint64_t>(available_memory_bytes(), UINT32_MAX));
}

// Restores paging_mode and restarts the idle clock on the paths that return 0.
struct SysopKeyScope {
  uint8_t saved = paging_mode;
  SysopKeyScope() { paging_mode = 0; }
  ~SysopKeyScope() { paging_mode = saved; }
  uint8_t none() {
    last_activity = check_time_left();
    return 0;
  }
};

uint8_t handle_sysop_key(uint8_t scan) {
  SysopKeyScope scope;
  switch (scan) {
    case 0x23:  // Alt-H: hang up
      fossil_call(FOSSIL_DTR, 0);
      end_program(EXIT_FATAL);
    case 0x24:  // Alt-J
      shell_to_dos();
      return scope.none();
    case 0x2D:  // Alt-X
      quit_editor(true);
      return scope.none();
    case 0x2E:  // Alt-C
      chat_active = static_cast<uint8_t>(1 - chat_active);
      if (chat_active) sysop_chat();
      return '\r';
    case SCAN_HOME: return 0x14;
    case SCAN_UP:
      settings.end_time += 60;
      show_status_line(STATUS_TIME);
      return scope.none();
    case SCAN_LEFT: return 0x08;
    case SCAN_RIGHT: return 0x18;
    case SCAN_END: return 0x19;
    case SCAN_DOWN:
      check_time_left();
      settings.end_time -= 60;
      show_status_line(STATUS_TIME);
      return scope.none();
    case SCAN_PGDN:
      print_fmt("\n%c%lu bytes free.\n", 4, static_cast<unsigned long>(bytes_free()));
      return scope.none();
    case SCAN_INS: return 0x16;
    case SCAN_DEL: return 0x15;
    case SCAN_CTRL_LEFT: return 0x1A;
    case SCAN_CTRL_RIGHT: return 0x17;
    default: return scope.none();
  }
}

// The wait for the caller's next byte, bounded in time: false when none came.
static bool next_caller_byte(uint8_t& byte) {
  const int64_t deadline = clock_milliseconds() + 250;
  for (;;) {
    if (check_carrier() & (STATUS_INPUT_WAITING >> 8)) {
      byte = fossil_call(FOSSIL_RECEIVE, 0);
      return true;
    }
    give_time_slice();
    const int64_t left = deadline - clock_milliseconds();
    if (left <= 0) return false;
    fossil_wait(WaitFor::INPUT, static_cast<int>(left));
  }
}

static uint8_t arrow_code(uint8_t letter) {
  switch (letter) {
    case 'A': return 0x14;
    case 'B': return 0x19;
    case 'C': return 0x18;
    case 'D': return 0x08;
    default: return 0;
  }
}

uint8_t read_arrow_sequence() {
  uint8_t b;
  if (!next_caller_byte(b) || b != '[') return 0;
  if (!next_caller_byte(b)) return 0;
  if (b == '1' && !next_caller_byte(b)) return 0;
  return arrow_code(b);
}

uint8_t get_key() {
  if (termination_requested()) carrier_lost();  // the BBS wants the node back
  if (local_key_waiting()) {
    const uint8_t ch = local_key_read();
    if (ch != 0) return ch;
    if (const uint8_t code = handle_sysop_key(local_key_read())) return code;
  }
  if (settings.baud == 0) {
    if (local_keyboard_ended()) {  // nobody left who could type
      local_print("\nUser time-out...\n");
      end_program(EXIT_DROPPED);
    }
    give_time_slice();
    return 0;
  }
  if (!(check_carrier() & (STATUS_INPUT_WAITING >> 8))) return 0;
  const uint8_t b = fossil_call(FOSSIL_RECEIVE, 0);
  return b == 0x1B ? read_arrow_sequence() : b;
}
