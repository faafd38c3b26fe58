// Reading a file into the text: load (replacing it), append (after the last line) and the
// quote command, which appends the message being answered while listing it.
#pragma once

#include <string>
#include <vector>

#include <string_view>

#include "base/call.h"


void load_file(bool append);
class DosStream;
// The reading behind load_file, from any stream (a prepared quote too); name is what the
// messages call it, bbs_form whether 8Dh ends a line softly.
void load_stream(DosStream& file, bool append, const char* name, bool bbs_form, bool utf8 = false);
// Whether the file of that name was cut at the line limit when it was loaded: saving the text
// over it would lose the rest.
bool load_was_cut(std::string_view name);
void quote_message();
// Text that came another way (an upload) put in after the last line as a load puts a file in:
// UTF-8 where well-formed, else code page 437, long lines broken, the line limit kept; false
// when no memory file could be had.
bool append_text(const std::string& bytes, const char* name);
// The lines quote_message would put in, behind their prefix, to be chosen from (the full
// screen's quote window); none when there is nothing to quote.
std::vector<std::string> quote_lines();
