// Drawing the full screen: rows compared with what the caller's screen shows.
#include "fullscreen/screen_view.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "text/colour_codes.h"
#include "text/columns.h"
#include "text/cp437.h"

namespace {

constexpr const char* BAR_COLOUR = "\x1b[0;1;37;44m";  // bright white on blue
constexpr const char* TEXT_COLOUR = "\x1b[0m";
constexpr const char* UNKNOWN_ROW = "\x1b";  // no text row or bar ever holds an ESC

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

void ScreenView::forget_last_row() {
  if (!shown_.empty()) shown_[shown_.size() - 1].assign(1, UNKNOWN_ROW[0]);  // (GCC 12 warns of operator= here)
  at_row_ = at_col_ = -1;
  colour_ = -1;
}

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
  const bool unknown = old == UNKNOWN_ROW;  // a row moved in from elsewhere: all of it again
  // From the first cluster that differs: the columns before it are the same on the screen.
  std::size_t same = 0;
  const ColourForm form = text_codes();
  if (valid_ && !unknown && (may_hold_codes(old, form) || may_hold_codes(text, form))) {
    // Alike piece by piece: a byte alike is no column alike where it may begin a code in one
    // row and not in the other ("|" before "|22").
    for (std::size_t w = 0;;) {
      const std::size_t end = next_cluster(text, same, w);
      if (end == same || next_cluster(old, same, w) != end || old.compare(same, end - same, text, same, end - same) != 0) break;
      same = end;
    }
  } else if (valid_ && !unknown) {
    while (same < old.size() && same < text.size() && old[same] == text[same]) ++same;
  }
  std::size_t start = 0, cols_used = 0;
  for (std::size_t i = 0, w = 0; i < text.size();) {
    const std::size_t end = next_cluster(text, i, w);
    if (end > same) break;
    cols_used += w;
    i = start = end;
  }
  if (start > same) start = same;
  const std::size_t old_columns = unknown ? static_cast<std::size_t>(cols) : valid_ ? text_columns(old) : 0;
  move_to(row, static_cast<int>(cols_used), out);
  const int colour = bar_row ? 1 : 0;
  if (colour_ != colour) {
    out += bar_row ? BAR_COLOUR : TEXT_COLOUR;
    colour_ = colour;
  }
  std::string_view rest = std::string_view(text).substr(start);
  // A row of ASCII as long as the one shown: only up to its last difference (the columns after
  // it are the same on the screen too, and so are their colours: a row with codes goes whole).
  if (valid_ && !unknown && old.size() == text.size() && one_column_a_byte(old) && one_column_a_byte(text)) {
    std::size_t last = text.size();
    while (last > start && old[last - 1] == text[last - 1]) --last;
    rest = rest.substr(0, last - start);
  }
  if (!bar_row && may_hold_codes(text, form)) {  // the codes as their colours, from the one in force here
    Paint paint = paint_after(std::string_view(text).substr(0, start), form, Paint{});
    if (!(paint == Paint{})) out += paint_sgr(paint, TEXT_COLOUR);
    out += shown_text(rest, form, true, paint, TEXT_COLOUR);
    if (!(paint == Paint{})) out += TEXT_COLOUR;  // the rest of the row, and the next, in the text's colour
  } else {
    append_with_control_glyphs(out, rest);  // a loaded line's controls shown harmless
  }
  const std::size_t now = cols_used + text_columns(rest);
  if (old_columns > text_columns(text)) out += "\x1b[K";
  at_col_ = now < static_cast<std::size_t>(cols) ? static_cast<int>(now) : -1;  // the last column: not known
  old = text;
}

namespace {

// Where the cursor is among its line's rows: the row, and the column in it.
struct RowPlace {
  std::size_t piece = 0;
  std::size_t column = 0;
};
RowPlace place_of(const TextModel::Cursor& cursor, std::size_t width) {
  const std::string_view text = cursor.line->text;
  const std::vector<std::size_t> starts = row_starts(text, width);
  std::size_t piece = starts.size() - 1;
  while (piece > 0 && starts[piece] > cursor.at) --piece;
  return {piece, text_columns(text.substr(starts[piece], cursor.at - starts[piece]))};
}

// A line no wider in bytes than the row is one row (no text fills more columns than bytes).
std::size_t pieces_of(const LineNode* p, std::size_t width) {
  return p->text.size() <= width ? 1 : row_starts(p->text, width).size();
}


}  // namespace

// Where the text rows wanted are the rows shown with some put in or taken out at one place (a
// line opened or deleted, the text scrolled), the terminal moves the rows below instead of
// their being drawn again: insert-line or delete-line at that row. The rows below the text
// move too, so the hints' row is drawn again.
void ScreenView::shift_rows(const std::vector<std::string>& wanted, std::string& out) {
  const std::size_t n = wanted.size();
  const auto shown = [&](std::size_t r) -> const std::string& { return shown_[FULL_SCREEN_HEADER_ROWS + r]; };
  std::size_t same = 0;  // the rows alike at the top
  while (same < n && shown(same) == wanted[same]) ++same;
  if (same + 2 > n) return;
  // Whether count rows match, and how many of them have text (blank ones cost nothing to draw).
  const auto matches = [&](std::size_t from_shown, std::size_t from_wanted, std::size_t count, std::size_t& with_text) {
    with_text = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (shown(from_shown + i) != wanted[from_wanted + i]) return false;
      with_text += !wanted[from_wanted + i].empty();
    }
    return true;
  };
  for (std::size_t k = 1; same + k < n; ++k) {
    const std::size_t kept = n - same - k;  // the rows that only move
    std::size_t with_text = 0;
    const bool inserted = matches(same, same + k, kept, with_text);
    const bool deleted = !inserted && matches(same + k, same, kept, with_text);
    if (!inserted && !deleted) continue;
    if (with_text < 2) return;  // a move of fewer rows of text costs more than drawing them
    if (colour_ != 0) {  // the rows the terminal opens take the text's colour
      out += TEXT_COLOUR;
      colour_ = 0;
    }
    const std::size_t top = FULL_SCREEN_HEADER_ROWS + same, bottom = shown_.size();
    if (moves_ == RowMoves::REGION) {  // the text's rows alone, the region given back at once
      out += "\x1b[" + std::to_string(FULL_SCREEN_HEADER_ROWS + 1) + ";" + std::to_string(FULL_SCREEN_HEADER_ROWS + n) + "r";
      at_row_ = at_col_ = -1;  // the region sends the cursor home
      move_to(static_cast<int>(top), 0, out);
      out += "\x1b[" + std::to_string(k) + (inserted ? "L" : "M") + "\x1b[r";
      at_row_ = at_col_ = -1;
      const auto region_end = shown_.begin() + static_cast<std::ptrdiff_t>(FULL_SCREEN_HEADER_ROWS + n);
      if (inserted) {
        shown_.erase(region_end - static_cast<std::ptrdiff_t>(k), region_end);
        shown_.insert(shown_.begin() + static_cast<std::ptrdiff_t>(top), k, std::string());
      } else {
        shown_.insert(region_end, k, std::string());
        shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(top), shown_.begin() + static_cast<std::ptrdiff_t>(top + k));
      }
      return;
    }
    move_to(static_cast<int>(top), 0, out);
    out += "\x1b[" + std::to_string(k) + (inserted ? "L" : "M");
    // The rows shown as the terminal now has them: k blank ones opened at the row (the last k
    // pushed off the screen), or k taken out there (k blank ones at the bottom). Where a row
    // of another colour moved in (the hints' row up into the text, a text row down into the
    // hints'), it is drawn again whole.
    std::vector<std::string>& rows = shown_;
    if (inserted) {
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(top), k, std::string());
      rows.resize(bottom);
      rows[bottom - 1] = UNKNOWN_ROW;
    } else {
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(top), rows.begin() + static_cast<std::ptrdiff_t>(top + k));
      rows.resize(bottom, std::string());
      rows[bottom - 1 - k] = UNKNOWN_ROW;
    }
    return;
  }
}

// The first row shown moved as little as it must for the cursor's row to be in sight. top_ is
// looked for among the lines near the cursor's, never read itself: where it is not found (the
// line went, or the cursor jumped), the cursor keeps the screen row it had.
void ScreenView::follow_cursor(const TextModel::Cursor& cursor, std::size_t width, int text_rows) {
  const std::size_t cursor_piece = place_of(cursor, width).piece;
  const auto rows = static_cast<std::size_t>(text_rows);
  // Above the cursor: how many rows lie between top_ and the cursor's row, if top_ is there.
  std::size_t above = cursor_piece;
  bool found = false;
  if (top_ == cursor.line) {
    found = top_piece_ <= cursor_piece;
    above = cursor_piece - std::min(top_piece_, cursor_piece);
  } else {
    for (const LineNode* p = cursor.line->prev; p && above < rows; p = p->prev) {
      const std::size_t pieces = pieces_of(p, width);
      if (p == top_) {
        found = true;
        above += pieces - std::min(top_piece_, pieces - 1);
        break;
      }
      above += pieces;
    }
  }
  // Lines put in just above the cursor's line while the screen began with that line would be
  // above the screen: the cursor moves down by them (to the last row at most), and they show
  // above it.
  const std::size_t put_in = std::exchange(put_in_above_, 0);
  const bool pushed_down = put_in > 0 && top_ == cursor.line && found;
  if (found && above < rows && !pushed_down) return;
  std::size_t keep_at;  // the text row the cursor is to stand on
  if (pushed_down) keep_at = std::min(above + put_in, rows - 1);
  else if (found) keep_at = rows - 1;  // below the screen: it scrolls up to the last row
  else if (top_ == cursor.line) keep_at = 0;  // above the screen's first row, in the same line
  else {
    bool below = false;  // top_ after the cursor: the cursor went up past the screen's top
    std::size_t n = 0;
    if (top_)
      for (const LineNode* p = cursor.line->next; p && n < rows && !below; p = p->next, ++n) below = p == top_;
    bool far_above = !top_;  // more than a screen above (or placed afresh): the cursor on the last row
    if (!below && top_)
      for (const LineNode* p = cursor.line->prev; p && !far_above; p = p->prev) far_above = p == top_;
    if (below) keep_at = 0;
    // Down by more than a screen (lines put in, a paste, a jump to the end): the cursor on the
    // last row, the lines before it above it.
    else if (far_above || at_row_ < FULL_SCREEN_HEADER_ROWS) keep_at = rows - 1;
    // The line the screen began with is gone (undone, joined): the cursor stays on its row.
    else keep_at = static_cast<std::size_t>(std::clamp(at_row_ - FULL_SCREEN_HEADER_ROWS, 0, text_rows - 1));
  }
  // top_ is keep_at rows above the cursor's row (or the text's first row).
  const LineNode* line = cursor.line;
  std::size_t piece = cursor_piece;
  for (std::size_t k = keep_at; k > 0; --k) {
    if (piece > 0) {
      --piece;
    } else if (line->prev) {
      line = line->prev;
      piece = pieces_of(line, width) - 1;
    } else {
      break;
    }
  }
  top_ = line;
  top_piece_ = piece;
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
  const TextModel::Cursor at = cursor.line ? cursor : TextModel::Cursor{buffer.head, 0};
  if (!at.line) return out;
  follow_cursor(at, width, text_rows_here);
  char minutes[32];
  std::snprintf(minutes, sizeof minutes, "%ld min left ", header.minutes);
  // The header's fields are shown as text: a code in them (no colour on the bars) is left out.
  put_row(0, bar(" To: " + without_codes(header.to, text_codes()), minutes, width), true, cols, out);
  put_row(1, bar(" Subj: " + without_codes(header.subject, text_codes()), header.overwrite ? "Ovr " : "Ins ", width), true,
          cols, out);
  // The rows from top_ down, each line in as many as it needs; where the cursor's row is.
  const LineNode* p = nullptr;  // top_, reached from the cursor's line
  for (const LineNode* q = at.line; q; q = q->prev)
    if (q == top_) {
      p = q;
      break;
    }
  if (!p) p = at.line;
  std::size_t piece = top_piece_;
  const RowPlace place = place_of(at, width);
  int cursor_row = 0;
  std::vector<std::string> wanted(static_cast<std::size_t>(text_rows_here));
  // Each row begins with the codes of the colour in force there (they take no column), so
  // that a row is drawn, compared and moved as what it shows.
  const ColourForm form = text_codes();
  Paint paint = paint_at_line(p, form);
  for (int r = 0; r < text_rows_here && p; ++r) {
    const std::vector<std::size_t> starts = row_starts(p->text, width);
    piece = std::min(piece, starts.size() - 1);
    const std::size_t end = piece + 1 < starts.size() ? starts[piece + 1] : p->text.size();
    const std::string_view shown = std::string_view(p->text).substr(starts[piece], end - starts[piece]);
    if (form != ColourForm::NONE) {
      if (r == 0) paint = paint_after(std::string_view(p->text).substr(0, starts[piece]), form, paint);
      else if (piece == 0 && !soft_end(p->prev)) paint = Paint{};  // a new paragraph
      wanted[static_cast<std::size_t>(r)] = codes_for_paint(paint, form);
      paint = paint_after(shown, form, paint);
    }
    wanted[static_cast<std::size_t>(r)] += shown;
    if (p == at.line && piece == place.piece) cursor_row = r;
    if (++piece >= starts.size()) {
      p = p->next;
      piece = 0;
    }
  }
  if (valid_ && moves_ != RowMoves::NONE) shift_rows(wanted, out);
  for (int r = 0; r < text_rows_here; ++r)
    put_row(FULL_SCREEN_HEADER_ROWS + r, wanted[static_cast<std::size_t>(r)], false, cols, out);
  put_row(rows - 1, bar(" " + (header.notice.empty() ? std::string(FULL_SCREEN_HINTS) : header.notice), "", width), true, cols, out);
  valid_ = true;
  move_to(FULL_SCREEN_HEADER_ROWS + cursor_row, static_cast<int>(std::min(place.column, width)), out);
  if (colour_ != 0) {  // typing goes out in the text's colour
    out += TEXT_COLOUR;
    colour_ = 0;
  }
  return out;
}
