// Reading a file into the text: load (replacing it), append (after the last line) and the
// quote command, which appends the message being answered while listing it.
#pragma once

extern bool quoting;

void load_file(bool append);
void quote_message();
void reset_load();
