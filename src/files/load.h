// Reading a file into the text: load (replacing it), append (after the last line) and the
// quote command, which appends the message being answered while listing it.
#pragma once

#include <string_view>

#include "base/call.h"


void load_file(bool append);
// Whether the file of that name was cut at the line limit when it was loaded: saving the text
// over it would lose the rest.
bool load_was_cut(std::string_view name);
void quote_message();
