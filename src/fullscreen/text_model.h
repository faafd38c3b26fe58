// The full screen's hold on the message text: the buffer's own lines (the same text the line
// editor and the files work on), a cursor among them, and the edits a full-screen editor
// makes. A paragraph is a run of lines joined by soft ends; after an edit it is re-broken from
// the edited line on, only as far as something changed, so that typing costs a line's worth
// of work. No I/O here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

#include "buffer/line_buffer.h"

class TextModel {
 public:
  // The model of the text in buffer (the call's own, or a test's).
  explicit TextModel(LineBuffer& buffer) : buffer_(&buffer) {}

  struct Cursor {
    LineNode* line = nullptr;
    std::size_t at = 0;  // a byte offset into line->text, between two grapheme clusters
  };

  // Takes the buffer (an empty one gets one empty line); columns is what a line may hold, and
  // max_lines how many lines it may have.
  void attach(std::size_t columns, std::size_t max_lines);
  // Gives the buffer back as the line editor keeps it: no empty lines at its end (numbered
  // afresh when the line editor next asks for a number).
  void detach();

  const Cursor& cursor() const { return cursor_; }
  // The columns of the window's rows a line is shown in (0: each line on a row of its own):
  // up and down go a row as shown at a time.
  void set_shown_width(std::size_t width) { shown_width_ = width; }
  std::size_t cursor_column() const;
  bool overwrite = false;

  // Edits; false when nothing could be done (the line limit, nothing to delete).
  bool insert(uint32_t cp);
  // Printable ASCII typed at the end of a paragraph in insert mode, taken as insert() would
  // take it a character at a time, up to a space or the margin: the count taken (none where
  // insert() has to take the next one).
  std::size_t append_run(std::string_view ascii);
  bool insert_code(std::string_view code);  // a colour code at the cursor: no column, nothing moves
  // The cursor at a place in the text (a line of this buffer), in sight.
  void go_to(LineNode* line, std::size_t at);
  // The text from the cursor to end (later in the same paragraph) replaced by with, each of its
  // characters taken where takes says typing would take it; the paragraph re-wraps and the
  // cursor is after the replacement. The colour codes in between stay. false when the text
  // could not be changed as asked (no line left to re-wrap into, a line that would pass its
  // bytes): then nothing of it is made, and the cursor is where it was.
  bool replace_to(const Cursor& end, std::string_view with, bool (*takes)(uint32_t, const void*), const void* rules);
  bool split();            // Enter: a hard line end at the cursor
  bool backspace();        // the character before the cursor, or the line end before the line
  bool delete_forward();   // the character at the cursor, or the line end after the line
  // The cursor's line removed (the only line is emptied), the cursor at the start of the line
  // that takes its place; a paragraph it ended ends on the line before.
  bool delete_line();
  // The paragraph the cursor's line continues ends on the line above it (lines go in between).
  void end_paragraph_above();
  // A whole line, at the cursor's line, before it (the quote window's lines).
  bool insert_line_before(const std::string& text, bool soft = false);

  // Moves.
  void left();
  void right();
  void up();
  void down();
  void home();
  void end();
  void text_start();
  void text_end();
  void page(std::size_t rows, bool down);
  // A full-screen key that moves or edits (the cursor keys, Ins, Del, Enter, Backspace, Tab),
  // carried out; false for any other key. done is false when its edit could not be made.
  bool apply_key(uint32_t key, std::size_t page_rows, bool& done);

  std::size_t line_count() const { return buffer_->lines; }  // the buffer counts its lines
  std::size_t columns() const { return columns_; }

  // Empty while the model is consistent; otherwise what is wrong. The lines the last edit
  // re-broke are whole characters within a buffer line's bytes and within the margin (unless
  // no line was left to break onto); a soft end (a word wrap or a cut word) stands only before
  // a next line (on the lines re-broken, around the cursor and at the text's end); a cut word's
  // end never on an empty re-broken line; the cursor is inside its line, at the start of a
  // grapheme cluster (after every edit it is moved past a cluster the edit made around it).
  // Checked after every edit in the debug, sanitizer and fuzz builds (a line put in whole, as
  // the quote window does, is the caller's to re-break).
  const char* model_fault() const;
  // Whether the text may have one more line (the line limit).
  bool room_for_line() const { return buffer_->lines < max_lines_; }

 private:
  void settle_cursor();
  bool at_paragraph_end() const;
  LineNode* add_after(LineNode* p, std::string text, const char* end);
  void remove(LineNode* p);
  enum class PullUp { NOTHING, JOINED, PIECE };
  void reflow(LineNode* from);
  bool flat_cursor(const LineNode* first, std::size_t& flat) const;
  void place_flat_cursor(LineNode* first, std::size_t flat);
  LineNode* break_line(LineNode* p, std::string s, std::string& carry, const LineNode* first);
  PullUp pull_up(LineNode* p);
  void join_after_cut_word(LineNode* p);
  void set_cursor(LineNode* line, std::size_t at);
  void begin_edit();

  LineBuffer* buffer_;
  unsigned long long links_seen_ = ~0ull;  // the buffer's link changes when it was given back
  // The lines the last re-break went over, first to last, and whether it found no line left
  // to break onto (a line then stays as long as it is).
  const LineNode* rebroken_first_ = nullptr;
  const LineNode* rebroken_last_ = nullptr;
  bool rebroken_at_limit_ = false;
  // The marks each paragraph the last edit re-broke was broken by, by its first line: words
  // moved up may make its first line read as other marks afterwards (a word like "CD>").
  std::vector<std::pair<const LineNode*, std::string>> rebroken_marks_;
  std::string marks_it_was_broken_by(const LineNode* q) const;
  Cursor cursor_;
  void aim();
  std::size_t wanted_column_ = 0;  // where up and down aim, on a row as shown
  std::size_t shown_width_ = 0;
  bool follow_ = true;             // the aim is the cursor's column (worked out when needed)
  std::size_t columns_ = 71;
  std::string marks_;  // the quote marks of the paragraph being re-broken: each of its lines keeps them
  std::size_t max_lines_ = 65535;
};

// Whether a line end joins its line to the next one in the same paragraph, and what stands
// between them in the paragraph's text (a space for a word wrap, nothing for a cut word).
bool soft_end(const LineNode* p);
// The quote marks the paragraph p is in wraps behind (those of its first line, when a line of
// columns leaves room beside them), and how many bytes of them begin p (0 when p lacks them).
std::string paragraph_marks(const LineNode* p, std::size_t columns);
std::size_t marks_on(const LineNode* p, std::string_view marks);
const char* separator(const LineNode* p);
