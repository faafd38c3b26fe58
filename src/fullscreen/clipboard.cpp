// Cutting lines and putting them in again.
#include "fullscreen/clipboard.h"

#include "buffer/line_buffer.h"

bool Clipboard::cut(TextModel& model, bool gather) {
  const LineNode* line = model.cursor().line;
  if (!line) return false;
  ClippedLine clipped{line->text, soft_end(line) && line->next};
  if (!line->prev && !line->next && line->text.empty()) return false;  // nothing there to cut
  if (!model.delete_line()) return false;
  if (!gather) lines_.clear();
  lines_.push_back(std::move(clipped));
  return true;
}

bool Clipboard::paste(TextModel& model) const {
  if (lines_.empty()) return false;
  if (model.cursor().at > 0) model.split();  // in front of the cursor's line
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const bool last = i + 1 == lines_.size();
    if (!model.insert_line_before(lines_[i].text, !last && lines_[i].soft)) return i > 0;
  }
  return true;
}
