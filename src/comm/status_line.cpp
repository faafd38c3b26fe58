// Status line parts.
#include "comm/status_line.h"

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
static std::size_t minutes_text(long minutes, char* out) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, minutes < 0 ? -minutes : minutes);
  std::size_t n = 0;
  if (minutes < 0) out[n++] = '-';
  for (std::size_t len = static_cast<std::size_t>(end - digits); n + len < 3; ++n) out[n] = '0';
  for (const char* p = digits; p < end; ++p) out[n++] = *p;
  for (const char c : std::string_view(" mins")) out[n++] = c;
  out[n] = '\0';
  return n;
}

// Whether the row already shows the text from col on.
static bool shows(int col, const char* text, std::size_t n) {
  if (col < 0 || col + static_cast<int>(n) > screen.screen_cols) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const Cell c = cell_at(col + static_cast<int>(i), status_row());
    if (c.ch != static_cast<uint8_t>(text[i]) || c.attr != STATUS_ATTR) return false;
  }
  return true;
}

void show_status_line(uint8_t part) {
  if (!screen_display().shown) return;  // nobody sees the grid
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
      char text[32];
      const std::size_t n = minutes_text(minutes, text);
      if (!shows(screen.window_width - 9, text, n)) write_at(screen.window_width - 9, status_row(), STATUS_ATTR, text);
      return;  // the cursor never moved
    }
  }
  set_cursor(col, row);
}

void redraw_status_line() {
  show_status_line(STATUS_IDENTITY);
  show_status_line(STATUS_TIME);
}
