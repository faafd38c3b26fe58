// The quote window's keys and the lines it puts in.
#include "fullscreen/quote_picker.h"

#include "base/edit_keys.h"
#include "text/case_fold.h"

void QuotePicker::find_next(const std::vector<std::string>& lines, const std::string& word) {
  const std::string wanted = folded_case(word);
  if (wanted.empty() || lines.empty()) return;
  // Starts one past at_ and ends on at_ itself, so the current line is tried last: with 5 lines
  // and at_ 3, the order is 4, 0, 1, 2, 3. With no match at_ stays put.
  for (std::size_t k = 1; k <= lines.size(); ++k) {
    const std::size_t i = (at_ + k) % lines.size();
    if (folded_case(lines[i]).find(wanted) != std::string::npos) {
      at_ = i;
      return;
    }
  }
}

QuotePicker::Outcome QuotePicker::key(uint32_t key) {
  const std::size_t lines = marked_.size();
  switch (key) {
    case 27: return BACK;
    case '\r': return PUT_IN;
    case FS_UP:
      if (at_ > 0) --at_;
      return CHOOSING;
    case FS_DOWN:
      // Written as at_ + 1 < lines because lines - 1 would wrap round when there are no lines.
      if (at_ + 1 < lines) ++at_;
      return CHOOSING;
    case ' ':
      // With no lines at_ is still 0, and marked_[0] would be out of range.
      if (lines == 0) return CHOOSING;
      marked_[at_] = !marked_[at_];
      if (at_ + 1 < lines) ++at_;
      return CHOOSING;
    case 'A': case 'a': marked_.assign(lines, true); return CHOOSING;
    case '/': return FIND;
    default: return CHOOSING;
  }
}

void put_in_quotes(TextModel& model, const std::vector<std::string>& lines, const std::vector<bool>& marked) {
  if (model.cursor().at > 0) model.split();  // in front of the cursor's line
  // Stops at the shorter of the two lists, and at the first line the model refuses; those already
  // put in stay.
  for (std::size_t i = 0; i < lines.size() && i < marked.size(); ++i)
    if (marked[i] && !model.insert_line_before(lines[i])) break;
}
