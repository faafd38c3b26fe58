// Text from outside the keyboard (a file the caller uploaded) taken as typing would take it
// in this call: only what the call's typing rules store, no control character, line ends and
// tabs as they read in a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "edit/line_editor.h"

// Text, not a program or a picture: no NUL, and at most 1% other control bytes (ESC among
// them; line ends, TAB, form feed and the DOS end of file are a text's own).
bool looks_like_text(std::string_view bytes);

struct TypedText {
  std::string text;         // UTF-8, lines ended by CR LF
  std::size_t dropped = 0;  // characters typing would not have stored
};
// bytes (UTF-8 when they are well-formed UTF-8, else code page 437) as the rules store
// typing: CR, LF and CR LF end a line, a TAB is spaces to the next multiple of eight columns,
// a colour code of the call's form stays a code (one of another form is left out whole),
// the text ends at a DOS end of file (1Ah), and every other character typing would refuse
// (ESC, BEL and the other C0 and C1 controls, the bidirectional controls, and what the
// restricted rules keep out) is left out and counted.
TypedText as_typed(std::string_view bytes, const LineEditorOptions& rules);
