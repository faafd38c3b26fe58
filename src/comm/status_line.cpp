// Status line parts.
#include "comm/status_line.h"

#include "base/call.h"
#include "console/screen.h"
#include "platform/clock.h"

static int status_row() { return screen.screen_rows - 1; }

// Blanks from column `from` to the right end, rightmost first.
static void blank_from(int from) {
  for (int col = screen.window_width - 1; col >= from; --col) put_cell(' ', STATUS_ATTR, col, status_row());
}

void show_status_line(uint8_t part) {
  int16_t col, row;
  get_cursor(col, row);
  switch (part) {
    case STATUS_CLEAR:
      blank_from(0);
      break;
    case STATUS_IDENTITY: {
      // Each field between two medium shade blocks (the code page's 177).
      int n = print_at(0, status_row(), STATUS_ATTR, " %s @ %u Baud \u2592 %s \u2592", call.settings.user_name.c_str(),
                       static_cast<unsigned>(call.settings.baud), call.settings.message_file.c_str());
      if (call.chat_active) n += print_at(n, status_row(), STATUS_ATTR, " <C>");
      blank_from(n);
      break;
    }
    case STATUS_TIME: {
      const int64_t now = clock_seconds();  // the clock, not the time check: drawing never ends the call
      const auto minutes = static_cast<long>(static_cast<int32_t>(call.settings.end_time - now) / 60);
      print_at(screen.window_width - 9, status_row(), STATUS_ATTR, "%03ld mins", minutes);
      break;
    }
  }
  set_cursor(col, row);
}

void redraw_status_line() {
  show_status_line(STATUS_IDENTITY);
  show_status_line(STATUS_TIME);
}
