// Undo: what the text was before each change, kept as the change is made. The buffer's
// operations tell the history of each line they unlink (kept, not freed) or link in, and every
// change to a line's text is announced first (note_text_change), so a change is the lines it
// removed, the lines it put in and the texts it replaced: undone in the reverse order, it
// leaves the text exactly as it was, whatever command made it, at a cost that is the change's
// and never the text's length. Files are never touched: a save is not undone. A history is
// handed the buffer it follows; the call's own is in edit/call_undo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "buffer/line_buffer.h"

constexpr std::size_t UNDO_MEMORY_MAX = 8 * 1024 * 1024;  // the lines kept for undoing, at most

class UndoHistory final : public LineJournal {
 public:
  UndoHistory() = default;
  ~UndoHistory();
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  // Nothing kept, every line the history held freed.
  void reset();

  void text_changing(LineNode* node) override;
  void unlinked(LineNode* node, LineNode* prev, bool taken) override;
  void linked(LineNode* node) override;
  std::size_t mark() const override { return open_.steps.size(); }
  void roll_back(LineBuffer& buffer, std::size_t mark) override;

  struct Step {
    enum Kind : uint8_t { TEXT, UNLINKED, LINKED } kind = TEXT;
    bool taken = false;      // UNLINKED: the line is the history's until it is linked again
    LineNode* node = nullptr;
    LineNode* prev = nullptr;  // UNLINKED: the line it followed (null: it was the first)
    std::string text;          // TEXT: what the line held
    TextField<2> end;
  };
  struct Change {
    std::vector<Step> steps;
    std::size_t bytes = 0;
  };

 private:
  friend void undo_settle(UndoHistory&, LineBuffer&);
  friend void undo_record(UndoHistory&, LineBuffer&);
  friend bool undo_last(UndoHistory&, LineBuffer&);
  friend std::size_t undo_depth(const UndoHistory&);
  static void drop(Change& change);
  Change open_;  // the change being made
  std::deque<Change> changes_;
  std::size_t bytes_ = 0;
  uint32_t serial_ = 1;  // the open change's mark on the lines whose text it keeps
};

// The text as it now is becomes the start undo goes back to, with no change kept (the call's
// start); the history follows the buffer from here on.
void undo_settle(UndoHistory& history, LineBuffer& buffer);
// What was done since the last call is one change to undo.
void undo_record(UndoHistory& history, LineBuffer& buffer);
// The text as it was before the last change; false when there is none.
bool undo_last(UndoHistory& history, LineBuffer& buffer);
// How many changes can be undone (tests and the statistics).
std::size_t undo_depth(const UndoHistory& history);
