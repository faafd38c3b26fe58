// Undo: what the text was before each change. A change is found by comparing the text with a
// copy kept since the change before (the lines a change replaced, at the place it replaced
// them), so every command is undone the same way without knowing of undo. Files are never
// touched: a save is not undone. A history is handed the buffer it follows; the call's own is
// in edit/call_undo.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "buffer/line_buffer.h"

constexpr std::size_t UNDO_MEMORY_MAX = 8 * 1024 * 1024;  // the lines kept for undoing, at most

class UndoHistory {
 public:
  struct Line {
    std::string text;
    std::string end;
    bool operator==(const Line&) const = default;
  };
  struct Change {
    std::size_t at = 0;     // the first line it replaced
    std::vector<Line> old;  // the lines it replaced
    std::size_t now = 0;    // how many lines stand there instead
    std::size_t bytes = 0;
  };

 private:
  friend void undo_settle(UndoHistory&, const LineBuffer&);
  friend void undo_record(UndoHistory&, const LineBuffer&);
  friend bool undo_last(UndoHistory&, LineBuffer&);
  friend std::size_t undo_depth(const UndoHistory&);
  std::vector<Line> copy_;  // the text as of the last change
  std::deque<Change> changes_;
  std::size_t bytes_ = 0;
};

// The text as it now is becomes what the next change is measured from, with no change kept
// (the call's start).
void undo_settle(UndoHistory& history, const LineBuffer& buffer);
// The text compared with that copy: whatever differs becomes one change to undo.
void undo_record(UndoHistory& history, const LineBuffer& buffer);
// The text as it was before the last change; false when there is none.
bool undo_last(UndoHistory& history, LineBuffer& buffer);
// How many changes can be undone (tests and the statistics).
std::size_t undo_depth(const UndoHistory& history);
