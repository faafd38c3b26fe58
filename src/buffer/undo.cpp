// The undo history: changes found by comparing the text with a kept copy.
#include "buffer/undo.h"

#include <deque>
#include <string>
#include <vector>

#include "base/call.h"
#include "base/call_scoped.h"
#include "buffer/line_buffer.h"

namespace {

struct Line {
  std::string text;
  std::string end;
  bool operator==(const Line&) const = default;
};

bool same(const Line& line, const LineNode* node) { return line.text == node->text && line.end == node->line_end.view(); }

std::size_t bytes_of(const std::vector<Line>& lines) {
  std::size_t n = 0;
  for (const Line& l : lines) n += sizeof(Line) + l.text.size();
  return n;
}

struct Change {
  std::size_t at = 0;          // the first line it replaced
  std::vector<Line> old;       // the lines it replaced
  std::size_t now = 0;         // how many lines stand there instead
  std::size_t bytes = 0;
};

struct History {
  std::vector<Line> copy;  // the text as of the last change
  std::deque<Change> changes;
  std::size_t bytes = 0;
} history;

void reset_history() { history = History{}; }
const CallScoped history_of_the_call{reset_history};

}  // namespace

void undo_settle() {
  history = History{};
  for (const LineNode* p = call.buffer.head; p; p = p->next) history.copy.push_back({p->text, std::string(p->line_end.view())});
}

void undo_record() {
  std::vector<Line>& copy = history.copy;
  // The lines alike at the start, and then at the end (never overlapping the start).
  std::size_t count = 0;
  for (const LineNode* p = call.buffer.head; p; p = p->next) ++count;
  std::size_t head = 0;
  const LineNode* p = call.buffer.head;
  while (p && head < copy.size() && same(copy[head], p)) ++head, p = p->next;
  if (head == copy.size() && head == count) return;  // nothing changed
  std::size_t tail = 0;
  const LineNode* q = call.buffer.tail;
  while (q && tail < copy.size() - head && tail < count - head && same(copy[copy.size() - 1 - tail], q)) ++tail, q = q->prev;
  Change change;
  change.at = head;
  change.old.assign(copy.begin() + static_cast<std::ptrdiff_t>(head), copy.end() - static_cast<std::ptrdiff_t>(tail));
  change.now = count - head - tail;
  change.bytes = bytes_of(change.old) + sizeof(Change);
  // The copy follows the text.
  std::vector<Line> now;
  now.reserve(change.now);
  for (const LineNode* r = p; r && now.size() < change.now; r = r->next) now.push_back({r->text, std::string(r->line_end.view())});
  copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(head), copy.end() - static_cast<std::ptrdiff_t>(tail));
  copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(head), now.begin(), now.end());
  history.bytes += change.bytes;
  history.changes.push_back(std::move(change));
  while (history.bytes > UNDO_MEMORY_MAX && history.changes.size() > 1) {  // the oldest go first
    history.bytes -= history.changes.front().bytes;
    history.changes.pop_front();
  }
}

bool undo_last() {
  undo_record();  // what is not yet recorded is the last change
  if (history.changes.empty()) return false;
  Change change = std::move(history.changes.back());
  history.changes.pop_back();
  history.bytes -= change.bytes;
  // In the text: the lines that stand there now go, the old ones come back.
  LineNode* p = call.buffer.head;
  for (std::size_t i = 0; p && i < change.at; ++i) p = p->next;
  for (std::size_t i = 0; p && i < change.now; ++i) {
    LineNode* next = p->next;
    unlink_line(p);
    p = next;
  }
  for (const Line& line : change.old) {
    LineNode* node = new_line_node();
    if (!node) break;
    node->text = line.text;
    node->line_end.assign(line.end);
    link_block_before(node, node, p);  // null: at the end
  }
  line_count();
  // And in the copy.
  std::vector<Line>& copy = history.copy;
  copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(change.at),
             copy.begin() + static_cast<std::ptrdiff_t>(change.at + change.now));
  copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(change.at), change.old.begin(), change.old.end());
  return true;
}

std::size_t undo_depth() { return history.changes.size(); }
