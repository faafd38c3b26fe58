// The door's log: a BBS often gives a door a file as its standard error. What the SysOp should
// know afterwards (a console socket not made, a line refused, which hand-over file was read)
// goes there as one line; when standard error is a terminal, a pipe or the caller's socket,
// nothing is written.
#pragma once

#include <string_view>

void door_log(std::string_view text);
