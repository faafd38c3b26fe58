// Random keys against the full screen's model and view: after every batch the screen the
// view's bytes draw (the local console's ANSI interpreter stands for the caller's terminal)
// shows exactly the model's text around the cursor, each line in as many rows of the window as
// it needs (the window as wide as the text or not), with the cursor where the model has it;
// every line stays within its columns (or has no place to break, or was made when no line was
// left), whole characters only, and
// the buffer's links hold. Printable ASCII in a row goes in as the editor takes it, as runs
// (append_run, and insert for what a run leaves): the same keys a key at a time leave the
// same text and cursor.
#include <cstdint>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/edit_keys.h"
#include "base/utf8.h"
#include "buffer/line_buffer.h"
#include "buffer/undo.h"
#include "console/ansi.h"
#include "console/screen.h"
#include "fullscreen/clipboard.h"
#include "fullscreen/find.h"
#include "fullscreen/screen_view.h"
#include "fullscreen/text_model.h"
#include "fuzz_check.h"
#include "base/scope_exit.h"
#include "text/colour_codes.h"
#include "support/session.h"
#include "text/columns.h"

// Text as the screen's cells hold it: a mark has no cell of its own.
static std::string in_cells(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    if (next_utf8_char(text, i, cp) && char_columns(cp) > 0) append_utf8(out, cp);
  }
  return out;
}

// Whether a line has a place a word wrap may break it: a space standing alone (a space with a
// mark on it is a character of its own) after the line's start.
static bool breakable(const std::string& text) {
  for (std::size_t i = 0, cols = 0; i < text.size();) {
    const std::size_t end = next_cluster(text, i, cols);
    if (i > 0 && text[i] == ' ' && end == i + 1) return true;
    i = end;
  }
  return false;
}

static std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

namespace {
std::vector<std::string> lines_of(const LineBuffer& buffer) {
  std::vector<std::string> lines;
  for (const LineNode* p = buffer.head; p; p = p->next) lines.push_back(p->text + "|" + std::string(p->line_end.view()));
  return lines;
}

struct Text {
  std::vector<std::string> lines;
  std::size_t cursor_line = 0, cursor_at = 0;
  bool operator==(const Text&) const = default;
};

Text text_of(const LineBuffer& buffer, const TextModel& model) {
  Text t;
  for (const LineNode* p = buffer.head; p; p = p->next) {
    if (p == model.cursor().line) t.cursor_line = t.lines.size(), t.cursor_at = model.cursor().at;
    t.lines.push_back(p->text + "|" + std::string(p->line_end.view()));
  }
  return t;
}

bool plain(uint8_t b) { return b >= 0x20 && b < 0x7F; }

// Keys of the editor loop, not of the model: the clipboard's and a find from the cursor.
constexpr uint32_t CUT = 0x120000, PASTE = 0x120001, FIND = 0x120002;
const uint32_t KEYS[] = {FS_UP, FS_DOWN, FS_LEFT, FS_RIGHT, FS_HOME, FS_END, FS_PAGE_UP, FS_PAGE_DOWN,
                         FS_TEXT_START, FS_TEXT_END, FS_INSERT, FS_DELETE, KEY_ENTER, KEY_BACKSPACE,
                         0x4E2D, 0x0301, 0x1F600, 0x00E9, ' ', ' ', ' ', 'x', CUT, PASTE, FIND,
                         4, 5, 7, 19, 24};  // WordStar's diamond and Ctrl-G
uint32_t key_of(uint8_t b) { return b < 0x80 && b >= 0x20 ? b : KEYS[b % (sizeof KEYS / sizeof KEYS[0])]; }

// A find of the two characters at the cursor from there: found, and a match that ends after
// it starts.
void find_here(const LineBuffer& buffer, TextModel& model) {
  const std::string& text = model.cursor().line->text;
  std::size_t end = model.cursor().at, cols = 0;
  // Only from a piece's start: a pipe typed before "12" leaves the cursor inside the code it made.
  std::size_t piece = 0;
  while (piece < model.cursor().at) piece = std::max(next_cluster(text, piece, cols), piece + 1);
  if (piece != model.cursor().at) return;
  for (int k = 0; k < 2 && end < text.size(); ++k) end = next_cluster(text, end, cols);
  const std::string what = text.substr(model.cursor().at, end - model.cursor().at);
  if (what.empty() || may_hold_codes(what, text_codes())) return;  // codes are not looked for
  bool wrapped = false;
  const auto match = find_after(buffer, TextSpot{model.cursor().line, model.cursor().at}, what, wrapped, true);
  FUZZ_CHECK(match.has_value());
  FUZZ_CHECK(match->start.line != match->end.line || match->start.at < match->end.at);
}

void one_key(LineBuffer& buffer, TextModel& model, Clipboard& clipboard, bool& cutting, uint32_t key) {
  bool done = true;
  const bool cut = key == CUT;
  if (key == CUT) clipboard.cut(model, cutting);
  else if (key == PASTE) clipboard.paste(model);
  else if (key == FIND) find_here(buffer, model);
  else if (!model.apply_key(key, 5, done)) model.insert(key);
  cutting = cut;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Rig rig;
  video_init(1, 0);
  // The text's width, and a window as wide or narrower or wider (a caller who resized).
  const int width = 32 + data[0] % 49, cols = 20 + (data[0] * 7) % 61, rows = 24;
  set_text_codes(static_cast<ColourForm>(data[size - 1] & 3));  // the text's colour codes, of no column
  const ScopeExit plain_again([] { set_text_codes(ColourForm::NONE); });
  LineBuffer buffer;  // the model's own text, no call's
  UndoHistory history;  // each batch a change: undone at the end, back to every text between
  undo_settle(history, buffer);
  std::vector<std::vector<std::string>> states{lines_of(buffer)};
  TextModel model(buffer);
  model.attach(static_cast<std::size_t>(width - 9), 40);
  model.set_shown_width(static_cast<std::size_t>(cols - 1));
  ScreenView view(data[0] & 1 ? ScreenView::RowMoves::REGION : ScreenView::RowMoves::LINES);
  ScreenHeader header{"Alice", "Fuzz", 30, false, ""};
  bool at_limit = false;
  Clipboard clipboard;
  bool cutting = false;
  for (size_t i = 1; i < size; ++i) {
    const uint8_t b = data[i];
    if (b == 0xFF) {  // the end of a batch: the screen catches up
      undo_record(history, buffer);
      if (undo_depth(history) >= states.size()) states.push_back(lines_of(buffer));
      ansi_write(view.update(buffer, model.cursor(), header, cols, rows));
      const int text_rows = ScreenView::text_rows(rows);
      // Every line in as many rows as it needs: the rows the screen shows are a run of them,
      // with the cursor's row among them and the cursor on its column.
      const std::size_t row_width = static_cast<std::size_t>(cols - 1);
      std::vector<std::string> all;
      std::size_t cursor_index = 0, cursor_column = 0;
      for (const LineNode* p = buffer.head; p; p = p->next) {
        const std::vector<std::size_t> starts = row_starts(p->text, row_width);
        for (std::size_t k = 0; k < starts.size(); ++k) {
          const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : p->text.size();
          FUZZ_CHECK(text_columns(std::string_view(p->text).substr(starts[k], end - starts[k])) <= row_width);
          const bool here = p == model.cursor().line && starts[k] <= model.cursor().at &&
                            (k + 1 == starts.size() || model.cursor().at < starts[k + 1]);
          if (here) {
            cursor_index = all.size();
            cursor_column = text_columns(std::string_view(p->text).substr(starts[k], model.cursor().at - starts[k]));
          }
          all.push_back(trimmed(in_cells(without_codes(p->text.substr(starts[k], end - starts[k]), text_codes()))));
        }
      }
      int16_t col = 0, row = 0;
      get_cursor(col, row);
      const int cursor_row = row - FULL_SCREEN_HEADER_ROWS;
      FUZZ_CHECK(cursor_row >= 0 && cursor_row < text_rows);
      FUZZ_CHECK(static_cast<std::size_t>(col) == std::min(cursor_column, row_width));
      FUZZ_CHECK(cursor_index >= static_cast<std::size_t>(cursor_row));
      for (int r = 0; r < text_rows; ++r) {
        const std::size_t i = cursor_index - static_cast<std::size_t>(cursor_row) + static_cast<std::size_t>(r);
        FUZZ_CHECK(screen_row_text(FULL_SCREEN_HEADER_ROWS + r) == (i < all.size() ? all[i] : ""));
      }
      continue;
    }
    if (plain(b)) {  // a run, as the editor takes what has arrived
      std::size_t end = i;
      while (end < size && plain(data[end])) ++end;
      const std::string_view run(reinterpret_cast<const char*>(data + i), end - i);
      const std::size_t n = model.append_run(run);
      if (n > 0) cutting = false;  // typing between two cuts: the second starts the clipboard afresh
      if (n == 0) one_key(buffer, model, clipboard, cutting, b);
      i += std::max<std::size_t>(n, 1) - 1;
    } else {
      one_key(buffer, model, clipboard, cutting, key_of(b));
    }
    FUZZ_CHECK(model.cursor().line != nullptr && model.cursor().at <= model.cursor().line->text.size());
    // A line made while no line was left stays as long as it is (within a buffer line) until
    // it is edited, even once lines are free again.
    at_limit = at_limit || model.line_count() >= 40;
    for (const LineNode* q = buffer.head; q; q = q->next) {
      std::size_t k = 0;
      uint32_t cp = 0;
      while (k < q->text.size()) FUZZ_CHECK(next_utf8_char(q->text, k, cp));
      FUZZ_CHECK(text_columns(q->text) <= model.columns() || !breakable(q->text) || at_limit);
    }
  }
  const Text with_runs = text_of(buffer, model);
  model.detach();
  FUZZ_CHECK(*buffer_fault(buffer) == '\0');
  undo_record(history, buffer);
  if (undo_depth(history) >= states.size()) states.push_back(lines_of(buffer));
  FUZZ_CHECK(undo_depth(history) + 1 == states.size());
  while (undo_last(history, buffer)) {  // each change undone leaves the text as it was before it
    states.pop_back();
    FUZZ_CHECK(lines_of(buffer) == states.back());
    FUZZ_CHECK(*buffer_fault(buffer) == '\0');
  }
  FUZZ_CHECK(buffer.head == nullptr);
  buffer.journal = nullptr;
  clear_buffer(buffer);
  TextModel by_keys(buffer);  // the same keys, a key at a time
  by_keys.attach(static_cast<std::size_t>(width - 9), 40);
  by_keys.set_shown_width(static_cast<std::size_t>(cols - 1));
  Clipboard clipboard_by_keys;
  bool cutting_by_keys = false;
  for (size_t i = 1; i < size; ++i)
    if (data[i] != 0xFF) one_key(buffer, by_keys, clipboard_by_keys, cutting_by_keys, key_of(data[i]));
  FUZZ_CHECK(text_of(buffer, by_keys) == with_runs);
  by_keys.detach();
  clear_buffer(buffer);
  return 0;
}
