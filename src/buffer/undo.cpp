// The undo history: changes found by comparing the text with a kept copy.
#include "buffer/undo.h"

namespace {

using Line = UndoHistory::Line;
using Change = UndoHistory::Change;

bool same(const Line& line, const LineNode* node) { return line.text == node->text && line.end == node->line_end.view(); }

std::size_t bytes_of(const std::vector<Line>& lines) {
  std::size_t n = 0;
  for (const Line& l : lines) n += sizeof(Line) + l.text.size();
  return n;
}

}  // namespace

void undo_settle(UndoHistory& history, const LineBuffer& buffer) {
  history = UndoHistory{};
  for (const LineNode* p = buffer.head; p; p = p->next) history.copy_.push_back({p->text, std::string(p->line_end.view())});
}

void undo_record(UndoHistory& history, const LineBuffer& buffer) {
  std::vector<Line>& copy = history.copy_;
  // The lines alike at the start, and then at the end (never overlapping the start).
  std::size_t count = 0;
  for (const LineNode* p = buffer.head; p; p = p->next) ++count;
  std::size_t head = 0;
  const LineNode* p = buffer.head;
  while (p && head < copy.size() && same(copy[head], p)) ++head, p = p->next;
  if (head == copy.size() && head == count) return;  // nothing changed
  std::size_t tail = 0;
  const LineNode* q = buffer.tail;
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
  history.bytes_ += change.bytes;
  history.changes_.push_back(std::move(change));
  while (history.bytes_ > UNDO_MEMORY_MAX && history.changes_.size() > 1) {  // the oldest go first
    history.bytes_ -= history.changes_.front().bytes;
    history.changes_.pop_front();
  }
}

bool undo_last(UndoHistory& history, LineBuffer& buffer) {
  undo_record(history, buffer);  // what is not yet recorded is the last change
  if (history.changes_.empty()) return false;
  Change change = std::move(history.changes_.back());
  history.changes_.pop_back();
  history.bytes_ -= change.bytes;
  // In the text: the lines that stand there now go, the old ones come back.
  LineNode* p = buffer.head;
  for (std::size_t i = 0; p && i < change.at; ++i) p = p->next;
  for (std::size_t i = 0; p && i < change.now; ++i) {
    LineNode* next = p->next;
    unlink_line(buffer, p);
    p = next;
  }
  for (const Line& line : change.old) {
    LineNode* node = new_line_node();
    if (!node) break;
    node->text = line.text;
    node->line_end.assign(line.end);
    link_block_before(buffer, node, node, p);  // null: at the end
  }
  line_count(buffer);
  // And in the copy.
  std::vector<Line>& copy = history.copy_;
  copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(change.at),
             copy.begin() + static_cast<std::ptrdiff_t>(change.at + change.now));
  copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(change.at), change.old.begin(), change.old.end());
  return true;
}

std::size_t undo_depth(const UndoHistory& history) { return history.changes_.size(); }
