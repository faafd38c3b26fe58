// Status line parts.
#include "comm/status_line.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "base/call.h"
#include "console/screen.h"
#include "platform/clock.h"

static int status_row() { return screen.screen_rows - 1; }

// Blanks from column `from` to the right end, rightmost first.
static void blank_from(int from) {
  for (int col = screen.window_width - 1; col >= from; --col) put_cell(' ', STATUS_ATTR, col, status_row());
}

// "%03ld mins", as the row has always read, without the formatter: it is drawn once a line.
long minutes_shown(int64_t seconds_left) { return std::max<int32_t>(1, static_cast<int32_t>(seconds_left) / 60); }

static void minutes_text(long minutes, char* out) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, minutes < 0 ? -minutes : minutes);
  std::size_t n = 0;
  if (minutes < 0) out[n++] = '-';
  for (std::size_t len = static_cast<std::size_t>(end - digits); n + len < 3; ++n) out[n] = '0';
  for (const char* p = digits; p < end; ++p) out[n++] = *p;
  for (const char c : std::string_view(" mins")) out[n++] = c;
  out[n] = '\0';
}

namespace {
// The minutes the row shows, and on which grid: the time is drawn once a line and changes
// once a minute. Only this module writes the status row. It needs no reset with the call:
// every grid, in any call, has a number of its own, so nothing drawn on an old grid is ever
// taken for drawn on the new one.
struct DrawnTime {
  uint64_t grid = 0;  // none
  long minutes = 0;
};
DrawnTime drawn_time;
}  // namespace

void show_status_line(uint8_t part) {
  if (!screen_display().shown) return;  // nobody sees the grid
  if (part == STATUS_TIME) {  // once a line: drawn when the minutes change
    const int64_t now = clock_seconds();  // the clock, not the time check: drawing never ends the call
    const long minutes = minutes_shown(call.settings.end_time - now);
    if (drawn_time.grid == screen.grid_number && drawn_time.minutes == minutes) return;
    char text[32];
    minutes_text(minutes, text);
    write_at(screen.window_width - 9, status_row(), STATUS_ATTR, text);  // the cursor put back
    drawn_time = DrawnTime{screen.grid_number, minutes};
    return;
  }
  drawn_time = DrawnTime{};  // the whole row is drawn over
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
    default:
      break;
  }
  set_cursor(col, row);
}

void redraw_status_line() {
  show_status_line(STATUS_IDENTITY);
  show_status_line(STATUS_TIME);
}
