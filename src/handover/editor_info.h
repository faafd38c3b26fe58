// The editor-info files today's BBS packages write for an external editor, in place of the
// family's header file: MSGINF (QuickBBS style, Synchronet and WWIV), EDITOR.INF
// (Synchronet's six lines, WWIV's nine), and RESULT.ED written back.
// The parsers take text and return values; read_editor_info puts them into the call record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct EditorInfo {
  std::string from;     // the caller
  std::string to;       // the recipient
  std::string subject;
  bool utf8 = false;  // MSGINF line 8 reads UTF-8
  std::string tag_file;  // MSGINF line 7: where Synchronet takes a tagline from
};

// MSGINF: From, To, Subject, message number, area, private[, tagline file, charset].
EditorInfo parse_msginf(std::string_view text);
// EDITOR.INF: Synchronet's subject, to, user number, from, real name, level; or WWIV's title,
// area, user number, alias, real name, level, flags, top line, 0 (no recipient).
EditorInfo parse_editor_inf(std::string_view text);

// At start-up, when the family's header file is absent: finds MSGINF or EDITOR.INF beside the
// message file and takes the names and subject from it (the caller's name only where no drop
// file gave one), and where the quote comes from. False when there is neither.
bool read_editor_info();
// After a save in such a hand-over: result.ed beside the message file ("0", the subject,
// the editor's name). False when it could not be written.
bool write_result_ed();
