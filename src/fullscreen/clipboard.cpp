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
  // Above the cursor's line, which stays as it is, the cursor in it: a paragraph it continues
  // ends before the lines put in.
  model.end_paragraph_above();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const bool last = i + 1 == lines_.size();
    if (!model.insert_line_before(lines_[i].text, !last && lines_[i].soft)) return i > 0;
  }
  return true;
}
