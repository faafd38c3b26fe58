// The undo history: each change's steps kept as they are made, undone in the reverse order.
#include "buffer/undo.h"

#include <unordered_map>
#include <utility>

namespace {

std::size_t bytes_of(const UndoHistory::Step& step) {
  std::size_t n = sizeof step + step.text.capacity();
  if (step.kind == UndoHistory::Step::UNLINKED && step.taken) n += sizeof(LineNode) + step.node->text.capacity();
  return n;
}

}  // namespace

UndoHistory::~UndoHistory() { reset(); }

void UndoHistory::drop(Change& change) {
  for (Step& step : change.steps)
    if (step.kind == Step::UNLINKED && step.taken) free_line_node(step.node);
  change.steps.clear();
}

void UndoHistory::reset() {
  drop(open_);
  open_.bytes = 0;
  for (Change& change : changes_) drop(change);
  changes_.clear();
  bytes_ = 0;
  ++serial_;
}

void UndoHistory::text_changing(LineNode* node) {
  if (node->noted == serial_) return;  // kept once a change: the first text is the one to go back to
  node->noted = serial_;
  Step step;
  step.kind = Step::TEXT;
  step.node = node;
  step.text = node->text;
  step.end.assign(node->line_end.view());
  open_.bytes += bytes_of(step);
  open_.steps.push_back(std::move(step));
}

void UndoHistory::unlinked(LineNode* node, LineNode* prev, bool taken) {
  Step step;
  step.kind = Step::UNLINKED;
  step.taken = taken;
  step.node = node;
  step.prev = prev;
  open_.bytes += bytes_of(step);
  open_.steps.push_back(std::move(step));
}

void UndoHistory::linked(LineNode* node) {
  Step step;
  step.kind = Step::LINKED;
  step.node = node;
  open_.bytes += bytes_of(step);
  open_.steps.push_back(std::move(step));
}

void undo_settle(UndoHistory& history, LineBuffer& buffer) {
  history.reset();
  buffer.journal = &history;
}

void undo_record(UndoHistory& history, LineBuffer& buffer) {
  (void)buffer;
  ++history.serial_;  // the lines noted so far belong to the change that ends here
  if (history.open_.steps.empty()) return;
  history.bytes_ += history.open_.bytes;
  history.changes_.push_back(std::move(history.open_));
  history.open_ = UndoHistory::Change{};
  while (history.bytes_ > UNDO_MEMORY_MAX && history.changes_.size() > 1) {  // the oldest go first
    history.bytes_ -= history.changes_.front().bytes;
    UndoHistory::drop(history.changes_.front());
    history.changes_.pop_front();
  }
}

namespace {

// The steps from `from` on, backwards, told to nobody; a line a step takes out that no earlier
// step puts back was new in them, and is freed (unless a step before them holds it).
void revert_steps(std::vector<UndoHistory::Step>& steps, std::size_t from, LineBuffer& buffer) {
  LineJournal* const journal = std::exchange(buffer.journal, nullptr);
  std::unordered_map<LineNode*, bool> in_text;  // the lines taken out or put back, and where they end
  for (std::size_t k = steps.size(); k-- > from;) {
    UndoHistory::Step& step = steps[k];
    LineNode* node = step.node;
    switch (step.kind) {
      case UndoHistory::Step::TEXT:
        node->text.swap(step.text);
        node->line_end.assign(step.end.view());
        node->noted = 0;  // a later change to it is kept again
        break;
      case UndoHistory::Step::LINKED:
        unlink_block(buffer, node, node);
        in_text[node] = false;
        break;
      case UndoHistory::Step::UNLINKED:
        if (step.prev) link_after(buffer, step.prev, node);
        else link_block_before(buffer, node, node, buffer.head);
        in_text[node] = true;
        break;
    }
  }
  for (std::size_t k = 0; k < from; ++k)  // held by the steps that stay
    if (steps[k].kind == UndoHistory::Step::UNLINKED && steps[k].taken) in_text.erase(steps[k].node);
  for (const auto& [node, in] : in_text)
    if (!in) free_line_node(node);
  buffer.journal = journal;
}

}  // namespace

void UndoHistory::roll_back(LineBuffer& buffer, std::size_t mark) {
  if (mark >= open_.steps.size()) return;
  for (std::size_t k = mark; k < open_.steps.size(); ++k) open_.bytes -= bytes_of(open_.steps[k]);
  revert_steps(open_.steps, mark, buffer);
  open_.steps.resize(mark);
}

bool undo_last(UndoHistory& history, LineBuffer& buffer) {
  undo_record(history, buffer);  // what is not yet recorded is the last change
  if (history.changes_.empty()) return false;
  UndoHistory::Change change = std::move(history.changes_.back());
  history.changes_.pop_back();
  history.bytes_ -= change.bytes;
  revert_steps(change.steps, 0, buffer);
  line_count(buffer);
  return true;
}

std::size_t undo_depth(const UndoHistory& history) { return history.changes_.size(); }
