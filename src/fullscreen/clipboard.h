// The full screen's clipboard: the lines Ctrl-Y cut (cuts one after another gather, as in
// nano), put in again by Ctrl-V above the cursor's line, as often as the caller likes. It
// lives for the call. No I/O.
#pragma once

#include <string>
#include <vector>

#include "fullscreen/text_model.h"

struct ClippedLine {
  std::string text;
  bool soft = false;  // the paragraph went on after it
};

class Clipboard {
 public:
  // Ctrl-Y: the cursor's line cut into the clipboard (after the lines cut just before it when
  // gather, else in place of them); false when there was nothing to cut.
  bool cut(TextModel& model, bool gather);
  // Ctrl-V: the lines put in above the cursor's line (the last of them ends its paragraph);
  // false when it is empty or no line is left for them.
  bool paste(TextModel& model) const;
  const std::vector<ClippedLine>& lines() const { return lines_; }

 private:
  std::vector<ClippedLine> lines_;
};
