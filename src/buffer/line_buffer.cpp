// Line buffer operations: lookup, numbering, ordered insert, delete and clear.
#include "buffer/line_buffer.h"

#include "text/columns.h"

#include <cstring>
#include <new>

#include "base/invariant.h"


namespace {

// The links around one node (O(1): checked after the operations that run once a line).
[[maybe_unused]] const char* links_fault(const LineBuffer& buffer, const LineNode* p) {
  if (!p) return "";
  if (p->prev ? p->prev->next != p : buffer.head != p) return "the line before does not lead here";
  if (p->next ? p->next->prev != p : buffer.tail != p) return "the line after does not lead back";
  return "";
}

}  // namespace

LineNode* new_line_node() { return new (std::nothrow) LineNode; }
void free_line_node(LineNode* node) { delete node; }

// The links changed by one of the operations below: the lines counted, numbered afresh later.
static void links_changed(LineBuffer& buffer, int added) {
  buffer.lines = static_cast<unsigned>(static_cast<int>(buffer.lines) + added);
  buffer.numbered = false;
  ++buffer.link_changes;
}

// The numbers 1..n again, where a change to the links left them stale.
static void number_lines(LineBuffer& buffer) {
  if (buffer.numbered) return;
  uint16_t n = 0;
  for (LineNode* p = buffer.head; p; p = p->next) p->number = ++n;
  buffer.numbered = true;
}

void renumber_lines(LineBuffer& buffer) { number_lines(buffer); }

LineNode* line_at(LineBuffer& buffer, uint16_t n) {
  // Counted from the head: line n costs n steps, whatever came before or after it, and no
  // number needs to be current.
  uint16_t k = 0;
  for (LineNode* p = buffer.head; p; p = p->next)
    if (++k == n) return p;
  return nullptr;
}

uint16_t line_count(LineBuffer& buffer) {
  SCRIVO_INVARIANT(buffer_fault(buffer));
  return static_cast<uint16_t>(buffer.lines);
}

void shift_line_numbers(LineBuffer& buffer, uint16_t first, int amount) {
  for (LineNode* p = line_at(buffer, first); p; p = p->next)
    p->number = static_cast<uint16_t>(p->number + amount);
  buffer.numbered = false;  // a gap or a double is left for the caller's line to fill
}

LineNode* insert_line(LineBuffer& buffer, LineNode* node) {
  number_lines(buffer);  // placed by the numbers
  if (buffer.journal) buffer.journal->linked(node);  // its links are made below
  links_changed(buffer, 1);
  if (!buffer.tail) {
    node->next = node->prev = nullptr;
    buffer.tail = node;
    return node;
  }
  LineNode* last = nullptr;
  for (LineNode* p = buffer.head; p; p = p->next) {
    if (p->number >= node->number) {
      node->next = p;
      node->prev = p->prev;
      if (p->prev) {
        p->prev->next = node;
        p->prev = node;
        return buffer.head;
      }
      p->prev = node;
      return node;
    }
    last = p;
  }
  last->next = node;
  node->next = nullptr;
  node->prev = last;
  buffer.tail = node;
  return buffer.head;
}

void unlink_line(LineBuffer& buffer, LineNode* p) {
  [[maybe_unused]] LineNode* const before = p->prev;
  [[maybe_unused]] LineNode* const after = p->next;
  if (p == buffer.head) {
    buffer.head = p->next;
    if (buffer.head)
      buffer.head->prev = nullptr;
    else
      buffer.tail = nullptr;
  } else {
    p->prev->next = p->next;
    if (p == buffer.tail)
      buffer.tail = p->prev;
    else
      p->next->prev = p->prev;
  }
  links_changed(buffer, -1);
  if (buffer.journal) buffer.journal->unlinked(p, before, true);  // the journal keeps it to undo
  else free_line_node(p);
  SCRIVO_INVARIANT(links_fault(buffer, before));
  SCRIVO_INVARIANT(links_fault(buffer, after));
}

void delete_line(LineBuffer& buffer, uint16_t n) {
  LineNode* p = line_at(buffer, n);
  if (!p) return;
  unlink_line(buffer, p);  // the numbers after it are made afresh when next read
  SCRIVO_INVARIANT(buffer_fault(buffer));
}

void delete_lines_from(LineBuffer& buffer, uint16_t n, uint32_t count) {
  LineNode* p = line_at(buffer, n);
  uint32_t removed = 0;
  while (p && removed < count) {
    LineNode* next = p->next;
    unlink_line(buffer, p);
    p = next;
    ++removed;
  }
  SCRIVO_INVARIANT(buffer_fault(buffer));  // the numbers after them are made afresh when next read
}

void link_after(LineBuffer& buffer, LineNode* pos, LineNode* node) {
  node->prev = pos;
  node->next = pos->next;
  if (pos->next)
    pos->next->prev = node;
  else
    buffer.tail = node;
  pos->next = node;
  links_changed(buffer, 1);
  if (buffer.journal) buffer.journal->linked(node);
  SCRIVO_INVARIANT(links_fault(buffer, node));
}

void unlink_block(LineBuffer& buffer, LineNode* a, LineNode* b) {
  int count = 0;  // the block comes back behind the line before it, a line at a time
  for (LineNode* p = b; p; p = p == a ? nullptr : p->prev, ++count)
    if (buffer.journal) buffer.journal->unlinked(p, p->prev, false);
  links_changed(buffer, -count);
  if (a->prev) a->prev->next = b->next;
  else buffer.head = b->next;
  if (b->next) b->next->prev = a->prev;
  else buffer.tail = a->prev;
  SCRIVO_INVARIANT(links_fault(buffer, a->prev));
  SCRIVO_INVARIANT(links_fault(buffer, b->next));
}

void link_block_before(LineBuffer& buffer, LineNode* a, LineNode* b, LineNode* p) {
  LineNode* before = p ? p->prev : buffer.tail;
  a->prev = before;
  b->next = p;
  if (before) before->next = a;
  else buffer.head = a;
  if (p) p->prev = b;
  else buffer.tail = b;
  int count = 0;
  for (LineNode* q = a; q; q = q == b ? nullptr : q->next, ++count)
    if (buffer.journal) buffer.journal->linked(q);
  links_changed(buffer, count);
  SCRIVO_INVARIANT(links_fault(buffer, a));
  SCRIVO_INVARIANT(links_fault(buffer, b));
}

void clear_buffer(LineBuffer& buffer) {
  // Kept by a journal from the last line back: undone from the first on, each comes back at
  // the head it then is.
  while (buffer.journal && buffer.tail) unlink_line(buffer, buffer.tail);
  while (buffer.head) {
    LineNode* p = buffer.head;
    buffer.head = p->next;
    free_line_node(p);
  }
  buffer.tail = nullptr;
  buffer.lines = 0;
  buffer.numbered = true;
  ++buffer.link_changes;
  SCRIVO_INVARIANT(buffer_fault(buffer));
}

char* trim_right(char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  return text;
}

Paint paint_at_line(const LineNode* line, ColourForm form) {
  if (form == ColourForm::NONE || !line) return Paint{};
  const LineNode* first = line;
  while (first->prev && first->prev->line_end.view() != HARD_END) first = first->prev;
  Paint paint;
  for (const LineNode* p = first; p != line; p = p->next) paint = paint_after(p->text, form, paint);
  return paint;
}

std::size_t line_fit(std::string_view text) {
  return prefix_within_columns(text.substr(0, prefix_within_bytes(text, MAX_LINE_BYTES)), MAX_LINE_TEXT);
}

void trim_right(std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
}

const char* buffer_fault(const LineBuffer& buffer) {
  if (!buffer.head != !buffer.tail) return "head and tail disagree on emptiness";
  if (buffer.head && buffer.head->prev) return "head has a prev link";
  if (buffer.tail && buffer.tail->next) return "tail has a next link";
  uint32_t expected = 1;
  const LineNode* last = nullptr;
  for (const LineNode* p = buffer.head; p; p = p->next, ++expected) {
    if (expected > 65535) return "more than 65535 lines";
    if (p->prev != last) return "prev link does not match";
    if (buffer.numbered && p->number != expected) return "numbers are not 1..n";
    if (p->text.size() > MAX_LINE_BYTES || text_columns(p->text) > MAX_LINE_TEXT) return "text over capacity";
    last = p;
  }
  if (last != buffer.tail) return "forward walk does not end at the tail";
  if (expected - 1 != buffer.lines) return "the count of lines is not theirs";
  return "";
}
