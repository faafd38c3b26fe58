// The call's undo history: the menu's commands and the full screen's typing are changes to the
// one text, undone in the order they were made, whichever front end made them.
#pragma once

#include "buffer/undo.h"

extern UndoHistory call_undo;
