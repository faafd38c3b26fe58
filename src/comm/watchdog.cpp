// The time watchdog.
#include "comm/watchdog.h"

#include <algorithm>
#include <cstring>

#include "base/call.h"
#include "base/scope_exit.h"
#include "base/exit.h"
#include "comm/carrier.h"
#include "comm/output.h"
#include "comm/status_line.h"
#include "console/ansi.h"
#include "console/screen.h"
#include "platform/clock.h"


int sleep_until_due_ms(int64_t idle_due) {
  const int64_t now = clock_seconds();
  int64_t due = std::min<int64_t>(idle_due, call.last_status_refresh + 61);
  if (!call.time_warned) due = std::min(due, call.settings.end_time - 119);
  due = std::min(due, call.settings.end_time);
  return static_cast<int>(std::clamp<int64_t>(due - now, 0, 61) * 1000);
}

int64_t check_time_left() {
  const int64_t now = clock_seconds();
  // What the check sends goes through send_text, which checks the time again: that inner
  // check only tells the time. The guard is the call's, so an ending call leaves it reset.
  if (call.checking_time) return now;
  const uint8_t saved_paging = call.paging_mode;
  call.checking_time = true, call.paging_mode = PAGING_TIME_CHECK;
  const ScopeExit restore([&] { call.checking_time = false, call.paging_mode = saved_paging; });
  // Time up comes first: a call with no time left logs off without a warning.
  if (now + 1 > call.settings.end_time) {
    call.settings.end_time = now + 240;  // the checks made while logging off find time left
    send_text("\nSorry, time to logoff...\n");
    drain_line();
    end_program_time_up();
  }
  if (now + 120 > call.settings.end_time && call.time_warned == 0) {
    call.time_warned = 1;
    int16_t col, row;
    get_cursor(col, row);
    const int x = col + 1;  // 1-based, as the console reports it
    // Time that is left is never "0 minutes": under a minute still counts as one.
    print_fmt("\nWARNING: %u minutes remaining for this call.\n",
              static_cast<unsigned>(std::max<int32_t>(1, static_cast<int32_t>(call.settings.end_time - now) / 60)));
    redraw_status_line();
    for (int i = 0; i < x - 1; ++i) send_text(" ");
  }
  if (now + 121 < call.settings.end_time && call.time_warned) call.time_warned = 0;
  if (now - call.last_status_refresh > 60) {
    call.last_status_refresh = now;
    redraw_status_line();
  }
  return now;
}

long minutes_left() { return minutes_shown(call.settings.end_time - check_time_left()); }
