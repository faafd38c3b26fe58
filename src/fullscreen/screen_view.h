// The caller's screen in full-screen mode, as the editor last drew it, and the bytes that
// bring it to show the text as it now is: two header rows (who the message is to, the
// subject, the minutes left), the text rows around the cursor, a row of key hints. A line of
// the text wider than the window takes as many rows as it needs: every word is on the screen
// whatever the window's width. Only what changed is sent: a row from its first changed column
// on, a cursor move alone where only the cursor moved. Its work is the window's, never the
// text's length: the rows are found from the cursor's line. No I/O here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fullscreen/text_model.h"

constexpr int FULL_SCREEN_HEADER_ROWS = 2;
constexpr const char* FULL_SCREEN_HINTS = "^Z Save  ^A Abort  ^O Quote  ESC Menu  F1 Help";

struct ScreenHeader {
  std::string to;       // UTF-8
  std::string subject;  // UTF-8
  long minutes = 0;
  bool overwrite = false;
  std::string notice;  // said on the hints' row in their place, when not empty
};

class ScreenView {
 public:
  // How the caller's terminal can move rows: not at all; with insert-line and delete-line (as
  // ANSI-BBS terminals and xterm do), the rows below the text moving too; or within a
  // scrolling region (DECSTBM, which ANSI.SYS lacks), the hints' row left where it is.
  enum class RowMoves : uint8_t { NONE, LINES, REGION };
  ScreenView() = default;
  explicit ScreenView(RowMoves moves) : moves_(moves) {}
  void set_row_moves(RowMoves moves) { moves_ = moves; }
  // Nothing of what the caller sees is known: the next update draws it all.
  void invalidate() { valid_ = false; }
  // Something else was written on the last row (a question on the hints' row), and the cursor
  // moved: that row is drawn again, the rest stays.
  void forget_last_row();
  // Lines were put in just above the cursor's line (the quote window's, Ctrl-V's): where the
  // cursor was on the screen's first row they would be above the screen, so the screen moves
  // down with the cursor and shows them above it.
  void lines_put_in_above(std::size_t lines) { put_in_above_ += lines; }
  // The screen placed afresh at the next update, as on coming back from the menu (whose
  // commands may have put lines in anywhere): the cursor with the lines before it above it.
  void forget_top() {
    top_ = nullptr;
    top_piece_ = 0;
  }
  // The bytes that turn the caller's screen, a window of cols by rows, into one showing the
  // buffer's text with the cursor where it is.
  std::string update(const LineBuffer& buffer, const TextModel::Cursor& cursor, const ScreenHeader& header,
                     int cols, int rows);
  // The text rows (rows minus the header and the hints).
  static int text_rows(int rows) { return rows - FULL_SCREEN_HEADER_ROWS - 1; }

 private:
  void put_row(int row, const std::string& text, bool bar, int cols, std::string& out);
  void move_to(int row, int col, std::string& out);
  void follow_cursor(const TextModel::Cursor& cursor, std::size_t width, int text_rows);
  void shift_rows(const std::vector<std::string>& wanted, std::string& out);

  std::vector<std::string> shown_;  // each row as the caller's screen shows it
  // The first row shown: a piece of this line (never read through: only compared with lines
  // reached from the cursor's, so a line gone since is never touched).
  const LineNode* top_ = nullptr;
  std::size_t top_piece_ = 0;
  int at_row_ = -1, at_col_ = -1;   // where the caller's cursor is (-1: not known)
  std::size_t put_in_above_ = 0;    // lines put in above the cursor's line since the last update
  int colour_ = -1;                 // the colour last set: 1 the bars', 0 the text's, -1 not known
  int cols_ = 0, rows_ = 0;
  bool valid_ = false;
  RowMoves moves_ = RowMoves::LINES;
};
