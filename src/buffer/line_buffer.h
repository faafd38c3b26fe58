// The message text in memory: a doubly linked list of numbered lines. Every editing
// command works on it by line number; between commands the numbers are exactly 1..n.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/line_list.h"
#include "base/text_field.h"
#include "text/colour_codes.h"

// A line holds at most 80 columns of text (a wide character fills two, a combining mark
// none), in UTF-8, and never more than MAX_LINE_BYTES bytes: marks piled on a letter take
// no room on the screen but do in memory.
constexpr std::size_t MAX_LINE_TEXT = 80;
constexpr std::size_t MAX_LINE_BYTES = 4 * MAX_LINE_TEXT;
constexpr const char* HARD_END = "\r";     // end of a paragraph
constexpr const char* SOFT_END = " \x8d";  // a line broken by word wrap

// The bytes of text's start that a buffer line holds: 80 columns and MAX_LINE_BYTES bytes at
// most, whole grapheme clusters.
std::size_t line_fit(std::string_view text);

struct LineNode {
  std::string text;               // UTF-8, whole characters; trailing spaces removed before storing
  TextField<2> line_end;          // written after the text in the BBS form of the file
  uint16_t number = 0;
  uint32_t noted = 0;             // the journal's mark: its text kept already for the change being made
  LineNode* next = nullptr;
  LineNode* prev = nullptr;
};

// The colour a line begins in, its text's codes in form: a paragraph's codes colour it to its
// end (the lines a wrap made), and each paragraph begins in the text's own colour.
Paint paint_at_line(const LineNode* line, ColourForm form);

// Told of each change to a buffer's lines as it is made, so that it can be undone: a line's
// text about to change, a line unlinked (kept, not freed, when the journal takes it), a line
// linked in (a new one, or one moved).
class LineJournal {
 public:
  virtual void text_changing(LineNode* node) = 0;
  virtual void unlinked(LineNode* node, LineNode* prev, bool taken) = 0;
  virtual void linked(LineNode* node) = 0;
  // A mark in what is being kept, and the text put back as it was at the mark (what was done
  // since forgotten, as if it never happened): an edit that cannot be made whole is not made.
  virtual std::size_t mark() const = 0;
  virtual void roll_back(LineBuffer& buffer, std::size_t mark) = 0;

 protected:
  ~LineJournal() = default;
};

// Every change to a linked line's text or line end is announced first: a journal keeps what
// the line held (once a change).
inline void note_text_change(LineBuffer& buffer, LineNode* node) {
  if (buffer.journal) buffer.journal->text_changing(node);
}


// A fresh node, or null when memory is exhausted (callers say "Out of memory").
LineNode* new_line_node();
void free_line_node(LineNode* node);

// A node not yet linked in, freed if the program ends (or the line is dropped) before it is.
class PendingNode {
 public:
  PendingNode() : node_(new_line_node()) {}
  ~PendingNode() { free_line_node(node_); }
  PendingNode(const PendingNode&) = delete;
  PendingNode& operator=(const PendingNode&) = delete;
  LineNode* get() const { return node_; }
  LineNode* operator->() const { return node_; }
  explicit operator bool() const { return node_ != nullptr; }
  // Hands the node over once it is linked into the buffer.
  LineNode* release() {
    LineNode* n = node_;
    node_ = nullptr;
    return n;
  }
  // A fresh node in place of one handed over.
  void renew() { node_ = new_line_node(); }

 private:
  LineNode* node_;
};

// The operations on a buffer's list, the only code that changes its links. Each is handed the
// buffer it works on (the call record's own, or a test's).
// Line n (1..), counted from the head; null past the last.
LineNode* line_at(LineBuffer& buffer, uint16_t n);
// How many lines there are (kept by every operation: no walk of the list).
uint16_t line_count(LineBuffer& buffer);
// Each line's number 1..n made current where a change left them stale (a change to the links
// leaves them so: a command near the top of a long text does not renumber what follows it).
// Before reading LineNode::number.
void renumber_lines(LineBuffer& buffer);
// Places node by its number, before any line with the same or a higher number; returns the
// head, which the caller stores.
LineNode* insert_line(LineBuffer& buffer, LineNode* node);
void delete_line(LineBuffer& buffer, uint16_t n);
// The whole-buffer forms, each one pass over the list (a command on 65535 lines must not walk
// the list once per line). The numbers they leave stale are made current by renumber_lines.
// Removes count lines from line n on, as count calls of delete_line(n) would.
void delete_lines_from(LineBuffer& buffer, uint16_t n, uint32_t count);
// Unlinks and frees one node; the numbers after it are left stale (renumber_lines).
void unlink_line(LineBuffer& buffer, LineNode* node);
// Links node in behind pos, without renumbering.
void link_after(LineBuffer& buffer, LineNode* pos, LineNode* node);
// Unlinks the block first..last (its own inner links kept), without renumbering.
void unlink_block(LineBuffer& buffer, LineNode* first, LineNode* last);
// Links the block first..last in front of p (null: at the end), without renumbering.
void link_block_before(LineBuffer& buffer, LineNode* first, LineNode* last, LineNode* p);
void shift_line_numbers(LineBuffer& buffer, uint16_t first, int amount);
void clear_buffer(LineBuffer& buffer);
char* trim_right(char* text);
void trim_right(std::string& text);

// Empty for a consistent buffer (links both ways, numbers 1..n); otherwise what is wrong.
// For tests and fuzzers.
const char* buffer_fault(const LineBuffer& buffer);
