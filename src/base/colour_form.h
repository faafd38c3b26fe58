// How the BBS that called stores colour in a message's text: Synchronet's Ctrl-A codes,
// WWIV's heart codes (Ctrl-C and a digit of the caller's palette), the pipe codes of Mystic,
// ENiGMA and the like, or none (the family's own form, or nothing known).
#pragma once

#include <cstdint>

enum class ColourForm : uint8_t { NONE = 0, CTRL_A = 1, HEART = 2, PIPE = 3 };
