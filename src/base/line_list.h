// The message text's list: its first and last line. The record holds the call's own; the
// buffer layer's operations (buffer/line_buffer) are the only code that changes its links.
#pragma once

struct LineNode;

// The message text: a doubly linked list of numbered lines.
struct LineBuffer {
  LineNode* tail = nullptr;
  LineNode* head = nullptr;
};
