// Drafts: the text of a call that ended without a save (a lost line, the BBS reclaiming the
// node, the idle limit, an error), kept privately for the same caller's next call. One file a
// caller in the draft folder, written atomically; the folder is 0700, each file 0600.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/call.h"

constexpr int64_t DRAFT_MAX_AGE = 7 * 24 * 3600;  // older drafts are never offered

using DraftLine = TextLine;  // soft: a word-wrapped line end (SOFT_END), else a paragraph's

struct Draft {
  int64_t saved_at = 0;  // seconds on the program's clock
  std::string caller;
  std::vector<DraftLine> lines;
};

// The folder: SCRIVO_DRAFTS, else $XDG_STATE_HOME/scrivo/drafts, else
// ~/.local/state/scrivo/drafts; empty when drafts are off (SCRIVO_DRAFTS=none) or no folder
// can be named.
std::string draft_folder();
// The draft folder of this call's caller: none for a caller with no name, as all of them
// would share one draft.
std::string caller_draft_folder();
// Why an existing draft folder is not used (not private); empty when it is, or is not there.
std::string draft_folder_problem(const std::string& folder);
// The file a caller's draft lives in: the name without regard to case, reduced to letters,
// digits, "-" and "_", cut, and told apart by a hash of the whole name; never a path.
std::string draft_file_name(std::string_view caller);

// Writes the draft (the folder made if need be); false and errno's text in error on failure.
bool write_draft(const std::string& folder, const Draft& draft, std::string& error);
// The caller's draft, if there is one that is theirs.
std::optional<Draft> read_draft(const std::string& folder, std::string_view caller);

// The caller's answer to "Full-screen editor?", kept beside his drafts (as privately, and not
// at all with SCRIVO_DRAFTS=none or for a caller with no name).
std::optional<bool> remembered_full_screen();
void remember_full_screen(bool full_screen);
void remove_draft(const std::string& folder, std::string_view caller);

// At the end of a call that was not saved: keeps the buffer's text, the half-typed line put
// in at its place, as the caller's draft, saying on the local screen when it cannot.
void keep_draft(int64_t now);
// The line that was being typed when the call ended (call.unfinished_line), put into the text
// at its place (call.typing_at), so that a save or a draft at the end keeps it too; nothing
// when none was being typed.
void keep_unfinished_line();
// Once the caller's text has been saved the draft has done its work, but for the lines of a
// resumed draft that did not fit: they stay the draft.
void forget_draft();
