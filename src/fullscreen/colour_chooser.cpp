// The colour chooser's screen and keys.
#include "fullscreen/colour_chooser.h"

#include <cstdio>

#include "text/columns.h"

namespace {
constexpr const char* PLAIN = "\x1b[0m";
constexpr uint32_t ESC = 27;
}  // namespace

std::string colour_chooser_screen(const std::vector<ColourChoice>& choices, int cols, int rows) {
  const std::string bar = " Colour: its key puts it in at the cursor, ESC goes back ";
  std::string out = "\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;1;37;44m" +
                    bar.substr(0, prefix_within_columns(bar, static_cast<std::size_t>(cols > 1 ? cols - 1 : 1))) + "\x1b[0m";
  // Two columns of choices when the window is short; each in its own colour.
  const int room = rows - 3;
  const int per_column = room >= static_cast<int>(choices.size()) ? static_cast<int>(choices.size()) : (static_cast<int>(choices.size()) + 1) / 2;
  const int column_width = cols >= 60 ? 30 : cols / 2;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const int row = 3 + static_cast<int>(i) % (per_column > 0 ? per_column : 1);
    const int col = 1 + (static_cast<int>(i) / (per_column > 0 ? per_column : 1)) * column_width;
    char at[32];
    std::snprintf(at, sizeof at, "\x1b[%d;%dH", row, col);
    out += at;
    out += ' ';
    out += choices[i].key;
    out += "  ";
    out += paint_sgr(choices[i].paint, PLAIN);
    out += choices[i].name;
    out += PLAIN;
  }
  return out;
}

std::optional<std::string> colour_chosen(const std::vector<ColourChoice>& choices, uint32_t key, bool& typing) {
  typing = false;
  if (key == ESC) return std::nullopt;
  const uint32_t upper = key >= 'a' && key <= 'z' ? key - 32 : key;
  for (const ColourChoice& c : choices)
    if (static_cast<uint32_t>(static_cast<unsigned char>(c.key)) == upper) return c.code;
  if (upper == 'N' && !choices.empty()) return choices.front().code;  // N is normal in every form
  typing = true;  // no choice: the window closes, and the key is the caller's typing
  return std::nullopt;
}
