// The quote window's choice, without I/O: the lines of the message being answered, a line the
// caller is at, the lines he has marked, and what each key does to them; and the marked lines
// put in at the cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fullscreen/text_model.h"

class QuotePicker {
 public:
  enum Outcome : uint8_t { CHOOSING, PUT_IN, BACK, FIND };
  // At line at (where the caller left the window last time), nothing marked.
  explicit QuotePicker(std::size_t lines, std::size_t at = 0) : marked_(lines, false), at_(lines && at < lines ? at : 0) {}
  // Up and Down move, Space marks the line (or unmarks it) and moves on, A marks every line,
  // Enter puts the marked lines in, ESC goes back with nothing, / asks for a word to find.
  Outcome key(uint32_t key);
  // To the next line after this one that holds word (any case), round to the first once.
  void find_next(const std::vector<std::string>& lines, const std::string& word);
  std::size_t at() const { return at_; }
  const std::vector<bool>& marked() const { return marked_; }

 private:
  std::vector<bool> marked_;
  std::size_t at_ = 0;
};

// The marked lines, whole, in front of the cursor's line (split at the cursor first when it is
// inside its line), as far as the line limit lets them.
void put_in_quotes(TextModel& model, const std::vector<std::string>& lines, const std::vector<bool>& marked);
