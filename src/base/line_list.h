// The message text's list: its first and last line, and who is told of each change to it. The
// record holds the call's own; the buffer layer's operations (buffer/line_buffer) are the only
// code that changes its links.
#pragma once

struct LineNode;
class LineJournal;

// The message text: a doubly linked list of numbered lines.
struct LineBuffer {
  LineNode* tail = nullptr;
  LineNode* head = nullptr;
  // Told of every change as it is made (undo's history), or nobody.
  LineJournal* journal = nullptr;
  // How many lines it holds; whether their numbers are 1..n (a change to the links leaves
  // them to be numbered afresh when a number is next asked for, once, not at every change);
  // and how often the links have changed (a line still linked while this stays the same).
  unsigned lines = 0;
  bool numbered = true;
  unsigned long long link_changes = 0;
};
