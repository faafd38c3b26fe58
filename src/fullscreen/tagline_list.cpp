// The tagline list's keys and screen.
#include "fullscreen/tagline_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/edit_keys.h"
#include "files/taglines.h"
#include "text/colour_codes.h"
#include "text/columns.h"

// Clamps to the last tagline (0 in an empty list), so callers may pass a target past the end. The
// view scrolls only as far as needed to keep top_ <= at_ < top_ + rows_: with 10 rows and top_ 0,
// going to 12 makes top_ 3.
void TaglinePicker::go(std::size_t to) {
  at_ = std::min(to, count_ ? count_ - 1 : 0);
  if (at_ < top_) top_ = at_;
  if (at_ >= top_ + rows_) top_ = at_ - rows_ + 1;
}

// The search is binary, so found must be in ascending order. A lone match already under the
// highlight leaves it there.
void TaglinePicker::find_next(const std::vector<std::size_t>& found) {
  if (found.empty()) return;
  const auto next = std::upper_bound(found.begin(), found.end(), at_);
  go(next == found.end() ? found.front() : *next);
}

TaglinePicker::Outcome TaglinePicker::key(uint32_t key, uint64_t random_seed) {
  if (key >= '0' && key <= '9') {
    // A seventh digit is dropped without a sign.
    if (typed_.size() < 6) typed_ += static_cast<char>(key);
    return STAY;
  }
  if (key == KEY_BACKSPACE && !typed_.empty()) {
    typed_.pop_back();
    return STAY;
  }
  // Any key that gets here ends the number being typed, so 1, 2, Down moves one line and forgets
  // the 12.
  const std::string number = std::exchange(typed_, std::string());
  switch (key) {
    case KEY_ENTER: {
      if (number.empty()) return TAKE;
      const unsigned long n = std::strtoul(number.c_str(), nullptr, 10);
      // Numbers count from 1 as on the screen; one out of range is forgotten and the list stays
      // open.
      if (n < 1 || n > count_) return STAY;
      go(n - 1);
      return TAKE;
    }
    case 27: case 'q': case 'Q': return NONE;
    case 'r': case 'R': go(random_tagline(count_, random_seed)); return TAKE;
    case '/': return FIND;
    case FS_UP: go(at_ > 0 ? at_ - 1 : 0); return STAY;
    case FS_DOWN: go(at_ + 1); return STAY;
    // The indexes are unsigned: the test keeps the subtraction from wrapping below zero.
    case FS_PAGE_UP: go(at_ > rows_ ? at_ - rows_ : 0); return STAY;
    case FS_PAGE_DOWN: go(at_ + rows_); return STAY;
    case FS_HOME: case FS_TEXT_START: go(0); return STAY;
    case FS_END: case FS_TEXT_END: go(count_); return STAY;
    default: return STAY;
  }
}

std::string tagline_screen(const std::vector<std::string>& lines, const TaglinePicker& picker, int cols, int rows) {
  // The bar within the window's width less its last column (never a wrap).
  const std::string bar = " Tagline: Enter takes it, or a number and Enter; R at random, / finds, ESC none";
  std::string out = "\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;1;37;44m" +
                    bar.substr(0, prefix_within_columns(bar, static_cast<std::size_t>(std::max(cols - 1, 1)))) + "\x1b[0m";
  // The picker must have been built with this same row count, or its highlight could lie outside
  // the rows drawn. In a window of 24 that is 22: rows 2 to 23, between the bar and the number
  // line.
  const std::size_t shown = tagline_rows(rows);
  // The number and its space take 6 columns, so 80 columns leave 72 for text and 2 spare.
  const std::size_t width = static_cast<std::size_t>(std::max(cols - 8, 10));
  for (std::size_t r = 0; r < shown && picker.top() + r < lines.size(); ++r) {
    const std::size_t i = picker.top() + r;
    char lead[48];
    std::snprintf(lead, sizeof lead, "\x1b[%zu;1H%s%5zu ", r + 2, i == picker.at() ? "\x1b[7m" : "", i + 1);
    out += lead;
    const std::string& line = lines[i];
    Paint paint;  // its codes shown as colours: the highlight ends with the first of them
    out += shown_text(line.substr(0, prefix_within_columns(line, width)), text_codes(), true, paint, "\x1b[0m");
    out += "\x1b[0m";
  }
  char bottom[32];
  std::snprintf(bottom, sizeof bottom, "\x1b[%d;1H", rows);
  out += bottom;
  if (!picker.typed().empty()) out += "Number: " + picker.typed();
  // The cursor is left on the highlighted row; go() keeps at() from falling below top(), so the
  // difference can't wrap.
  std::snprintf(bottom, sizeof bottom, "\x1b[%zu;1H", picker.at() - picker.top() + 2);
  out += bottom;
  return out;
}
