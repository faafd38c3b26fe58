// The full-screen editor for callers with ANSI terminals: the same text, rules and watchdogs
// as the line editor, another way of typing it. It returns when the caller asks for what the
// menu layer does (the menu, a save, an abort).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

enum class FullScreenEnd { MENU, SAVE, ABORT, SPELL };

// Edits the buffer on the whole screen until ESC (the menu), Ctrl-Z (save) or Ctrl-A (abort);
// a second call goes on where the first left the cursor.
FullScreenEnd full_screen_edit();
// A word for the caller on the hints' row, in their place until his next key.
void full_screen_notice(std::string text);
// The tagline the caller chooses among lines on the whole screen; nullopt for none.
std::optional<std::size_t> pick_tagline_on_full_screen(const std::vector<std::string>& lines);
// The help screen's lines (the keys), for the help screen and the manual's reader.
extern const char* const FULL_SCREEN_HELP[];
