// Find in the full screen's text: matching by Unicode's case folding (utf8proc) with letters
// and accents taken apart, across soft line ends (a phrase the wrap broke is found), colour
// codes left out. No I/O.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/line_list.h"

struct LineNode;

struct TextSpot {
  const LineNode* line = nullptr;
  std::size_t at = 0;  // a byte offset into the line's text (its size: the line's end)
};

struct TextMatch {
  TextSpot start, end;  // end: just after the match (in the same line or a later one of the paragraph)
};

// The first match of what after the spot (beginning past it, or at it when from_here), in the
// order the text reads, round to the text's start once (wrapped is set then); nullopt when
// there is none.
std::optional<TextMatch> find_after(const LineBuffer& buffer, TextSpot after, std::string_view what, bool& wrapped,
                                    bool from_here = false);
