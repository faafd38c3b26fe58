// Line buffer operations: lookup, numbering, ordered insert, delete and clear.
#include "buffer/line_buffer.h"

#include "text/columns.h"

#include <cstring>
#include <new>

#include "base/call_scoped.h"
#include "base/invariant.h"


namespace {

// The links around one node (O(1): checked after the operations that run once a line).
[[maybe_unused]] const char* links_fault(const LineNode* p) {
  if (!p) return "";
  if (p->prev ? p->prev->next != p : call.buffer.head != p) return "the line before does not lead here";
  if (p->next ? p->next->prev != p : call.buffer.tail != p) return "the line after does not lead back";
  return "";
}

}  // namespace

LineNode* new_line_node() { return new (std::nothrow) LineNode; }
void free_line_node(LineNode* node) { delete node; }

LineNode* line_at(uint16_t n) {
  for (LineNode* p = call.buffer.head; p; p = p->next)
    if (p->number == n) return p;
  return nullptr;
}

uint16_t line_count() {
  uint16_t n = 0;
  for (LineNode* p = call.buffer.head; p; p = p->next) p->number = ++n;
  SCRIVO_INVARIANT(buffer_fault());
  return n;
}

void shift_line_numbers(uint16_t first, int amount) {
  for (LineNode* p = line_at(first); p; p = p->next)
    p->number = static_cast<uint16_t>(p->number + amount);
}

LineNode* insert_line(LineNode* node) {
  if (!call.buffer.tail) {
    node->next = node->prev = nullptr;
    call.buffer.tail = node;
    return node;
  }
  LineNode* last = nullptr;
  for (LineNode* p = call.buffer.head; p; p = p->next) {
    if (p->number >= node->number) {
      node->next = p;
      node->prev = p->prev;
      if (p->prev) {
        p->prev->next = node;
        p->prev = node;
        return call.buffer.head;
      }
      p->prev = node;
      return node;
    }
    last = p;
  }
  last->next = node;
  node->next = nullptr;
  node->prev = last;
  call.buffer.tail = node;
  return call.buffer.head;
}

void unlink_line(LineNode* p) {
  [[maybe_unused]] LineNode* const before = p->prev;
  [[maybe_unused]] LineNode* const after = p->next;
  if (p == call.buffer.head) {
    call.buffer.head = p->next;
    if (call.buffer.head)
      call.buffer.head->prev = nullptr;
    else
      call.buffer.tail = nullptr;
  } else {
    p->prev->next = p->next;
    if (p == call.buffer.tail)
      call.buffer.tail = p->prev;
    else
      p->next->prev = p->prev;
  }
  free_line_node(p);
  SCRIVO_INVARIANT(links_fault(before));
  SCRIVO_INVARIANT(links_fault(after));
}

void delete_line(uint16_t n) {
  LineNode* p = line_at(n);
  if (!p) return;
  unlink_line(p);
  shift_line_numbers(static_cast<uint16_t>(n + 1), -1);
  SCRIVO_INVARIANT(buffer_fault());
}

void delete_lines_from(uint16_t n, uint32_t count) {
  LineNode* p = line_at(n);
  uint32_t removed = 0;
  while (p && removed < count) {
    LineNode* next = p->next;
    unlink_line(p);
    p = next;
    ++removed;
  }
  for (; p; p = p->next) p->number = static_cast<uint16_t>(p->number - removed);
  SCRIVO_INVARIANT(buffer_fault());
}

void link_after(LineNode* pos, LineNode* node) {
  node->prev = pos;
  node->next = pos->next;
  if (pos->next)
    pos->next->prev = node;
  else
    call.buffer.tail = node;
  pos->next = node;
  SCRIVO_INVARIANT(links_fault(node));
}

void unlink_block(LineNode* a, LineNode* b) {
  if (a->prev) a->prev->next = b->next;
  else call.buffer.head = b->next;
  if (b->next) b->next->prev = a->prev;
  else call.buffer.tail = a->prev;
  SCRIVO_INVARIANT(links_fault(a->prev));
  SCRIVO_INVARIANT(links_fault(b->next));
}

void link_block_before(LineNode* a, LineNode* b, LineNode* p) {
  LineNode* before = p ? p->prev : call.buffer.tail;
  a->prev = before;
  b->next = p;
  if (before) before->next = a;
  else call.buffer.head = a;
  if (p) p->prev = b;
  else call.buffer.tail = b;
  SCRIVO_INVARIANT(links_fault(a));
  SCRIVO_INVARIANT(links_fault(b));
}

void clear_buffer() {
  while (call.buffer.head) {
    LineNode* p = call.buffer.head;
    call.buffer.head = p->next;
    free_line_node(p);
  }
  call.buffer.tail = nullptr;
  SCRIVO_INVARIANT(buffer_fault());
}

// A new call begins with no lines: those of the last one are freed before the record goes.
static const CallScoped lines_of_the_call{clear_buffer};

char* trim_right(char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  return text;
}

std::size_t line_fit(std::string_view text) {
  return prefix_within_columns(text.substr(0, prefix_within_bytes(text, MAX_LINE_BYTES)), MAX_LINE_TEXT);
}

void trim_right(std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
}

const char* buffer_fault() {
  if (!call.buffer.head != !call.buffer.tail) return "head and tail disagree on emptiness";
  if (call.buffer.head && call.buffer.head->prev) return "head has a prev link";
  if (call.buffer.tail && call.buffer.tail->next) return "tail has a next link";
  uint32_t expected = 1;
  const LineNode* last = nullptr;
  for (const LineNode* p = call.buffer.head; p; p = p->next, ++expected) {
    if (expected > 65535) return "more than 65535 lines";
    if (p->prev != last) return "prev link does not match";
    if (p->number != expected) return "numbers are not 1..n";
    if (p->text.size() > MAX_LINE_BYTES || text_columns(p->text) > MAX_LINE_TEXT) return "text over capacity";
    last = p;
  }
  if (last != call.buffer.tail) return "forward walk does not end at the tail";
  return "";
}

void keep_unfinished_line() {
  if (call.typing_at == 0 || call.unfinished_line.empty()) return;
  if (line_count() < call.settings.max_lines) {
    if (LineNode* node = new_line_node()) {
      const std::string_view line = call.unfinished_line;
      node->text.assign(line.substr(0, line_fit(line)));
      node->line_end.assign(HARD_END);
      link_block_before(node, node, line_at(call.typing_at));  // no such line: at the end
      line_count();
    }
  }
  call.typing_at = 0;  // it is in the text now: a draft takes it from there
  call.unfinished_line.clear();
}
