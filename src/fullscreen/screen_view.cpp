// Drawing the full screen: rows compared with what the caller's screen shows.
#include "fullscreen/screen_view.h"

#include <algorithm>
#include <cstdio>

#include "text/columns.h"

namespace {

constexpr const char* BAR_COLOUR = "\x1b[0;1;37;44m";  // bright white on blue
constexpr const char* TEXT_COLOUR = "\x1b[0m";

// text cut to what fits in cols columns, padded with spaces to them when pad.
std::string fitted(const std::string& text, std::size_t cols, bool pad) {
  std::string out = text.substr(0, prefix_within_columns(text, cols));  // marks and all, however many
  if (pad) out.append(cols - std::min(cols, text_columns(out)), ' ');
  return out;
}

// A header row: left on the left, right on the right when both fit.
std::string bar(const std::string& left, const std::string& right, std::size_t cols) {
  std::string row = fitted(left, cols, false);
  const std::size_t used = text_columns(row), wanted = text_columns(right);
  if (used + wanted + 1 <= cols) row += std::string(cols - used - wanted, ' ') + right;
  return fitted(row, cols, true);
}

}  // namespace

void ScreenView::move_to(int row, int col, std::string& out) {
  if (row == at_row_ && col == at_col_) return;
  char cup[32];
  std::snprintf(cup, sizeof cup, "\x1b[%d;%dH", row + 1, col + 1);
  out += cup;
  at_row_ = row;
  at_col_ = col;
}

void ScreenView::put_row(int row, const std::string& text, bool bar_row, int cols, std::string& out) {
  std::string& old = shown_[static_cast<std::size_t>(row)];
  if (valid_ && old == text) return;
  if (!valid_ && text.empty()) return;  // the screen was just cleared
  // From the first cluster that differs: the columns before it are the same on the screen.
  std::size_t same = 0;
  if (valid_)
    while (same < old.size() && same < text.size() && old[same] == text[same]) ++same;
  std::size_t start = 0, cols_used = 0;
  for (std::size_t i = 0, w = 0; i < text.size();) {
    const std::size_t end = next_cluster(text, i, w);
    if (end > same) break;
    cols_used += w;
    i = start = end;
  }
  if (start > same) start = same;
  const std::size_t old_columns = valid_ ? text_columns(old) : 0;
  move_to(row, static_cast<int>(cols_used), out);
  const int colour = bar_row ? 1 : 0;
  if (colour_ != colour) {
    out += bar_row ? BAR_COLOUR : TEXT_COLOUR;
    colour_ = colour;
  }
  const std::string_view rest = std::string_view(text).substr(start);
  out += rest;
  const std::size_t now = cols_used + text_columns(rest);
  if (old_columns > text_columns(text)) out += "\x1b[K";
  at_col_ = now < static_cast<std::size_t>(cols) ? static_cast<int>(now) : -1;  // the last column: not known
  old = text;
}

std::string ScreenView::update(const LineBuffer& buffer, const TextModel::Cursor& cursor, const ScreenHeader& header,
                               int cols, int rows) {
  std::string out;
  const int text_rows_here = std::max(1, text_rows(rows));
  if (cols != cols_ || rows != rows_) valid_ = false;
  if (!valid_) {
    out += "\x1b[0m\x1b[2J";
    shown_.assign(static_cast<std::size_t>(rows), std::string());
    at_row_ = at_col_ = -1;
    colour_ = 0;
    cols_ = cols;
    rows_ = rows;
  }
  const std::size_t width = static_cast<std::size_t>(cols - 1);  // the last column never written: no wrap
  // Where the cursor's line is, and the first line shown: the cursor always in sight.
  std::size_t index = 0;
  for (const LineNode* p = buffer.head; p && p != cursor.line; p = p->next) ++index;
  if (index < top_) top_ = index;
  if (index >= top_ + static_cast<std::size_t>(text_rows_here)) top_ = index - static_cast<std::size_t>(text_rows_here) + 1;
  char minutes[32];
  std::snprintf(minutes, sizeof minutes, "%ld min left ", header.minutes);
  put_row(0, bar(" To: " + header.to, minutes, width), true, cols, out);
  put_row(1, bar(" Subj: " + header.subject, header.overwrite ? "Ovr " : "Ins ", width), true, cols, out);
  const LineNode* p = buffer.head;
  for (std::size_t i = 0; p && i < top_; ++i) p = p->next;
  for (int r = 0; r < text_rows_here; ++r) {
    put_row(FULL_SCREEN_HEADER_ROWS + r, p ? fitted(p->text, width, false) : std::string(), false, cols, out);
    if (p) p = p->next;
  }
  put_row(rows - 1, bar(" " + (header.notice.empty() ? std::string(FULL_SCREEN_HINTS) : header.notice), "", width), true, cols, out);
  valid_ = true;
  const std::size_t column = cursor.line ? text_columns(std::string_view(cursor.line->text).substr(0, cursor.at)) : 0;
  const int cursor_col = static_cast<int>(std::min(column, width));
  move_to(FULL_SCREEN_HEADER_ROWS + static_cast<int>(index - top_), cursor_col, out);
  if (colour_ != 0) {  // typing goes out in the text's colour
    out += TEXT_COLOUR;
    colour_ = 0;
  }
  return out;
}
