// Undo: what the text was before each change. A change is found by comparing the text with a
// copy kept since the change before (the lines a change replaced, at the place it replaced
// them), so every command is undone the same way without knowing of undo. Files are never
// touched: a save is not undone.
#pragma once

#include <cstddef>

// The text as it now is becomes what the next change is measured from, with no change kept
// (the call's start).
void undo_settle();
// The text compared with that copy: whatever differs becomes one change to undo.
void undo_record();
// The text as it was before the last change; false when there is none.
bool undo_last();
// How many changes can be undone (tests and the statistics).
std::size_t undo_depth();

constexpr std::size_t UNDO_MEMORY_MAX = 8 * 1024 * 1024;  // the lines kept for undoing, at most
