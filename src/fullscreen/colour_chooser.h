// The full screen's colour chooser (Ctrl-P): the colours of the call's form, each drawn in
// itself with its key; a key chooses, ESC chooses none, any other key is typing. No I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/colour_codes.h"

// The screen that shows the choices (cleared first), in a window of cols by rows.
std::string colour_chooser_screen(const std::vector<ColourChoice>& choices, int cols, int rows);
// The code a key chooses (any case; N is normal in every form); nullopt for ESC and for a key
// that chooses nothing, which is typing: typing is set, and the key goes in as the editor takes
// it. The window closes either way.
std::optional<std::string> colour_chosen(const std::vector<ColourChoice>& choices, uint32_t key, bool& typing);
