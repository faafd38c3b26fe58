// The call's undo history, reset with the call.
#include "edit/call_undo.h"

#include "base/call_scoped.h"

UndoHistory call_undo;

static void reset_call_undo() { call_undo.reset(); }
static const CallScoped undo_of_the_call{reset_call_undo};
