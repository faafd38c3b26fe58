// Reading the reply's header (the fields of the message being answered) from the header file
// the BBS writes beside the message file, and the caller's name from the BBS drop files.
#pragma once

#include <string>
#include <string_view>

#include "base/call.h"

void reset_header();

// Where a file the BBS writes beside the message file is: in the message file's folder when it
// is there (its name matched without regard to case), else in the working folder.
std::string companion_file(std::string_view name);
// The message file's folder with its separator ("" for the working folder).
std::string message_folder();

// The caller's name from ONLINE.ORV (binary) or else USERINFO.ORV (text) in the current
// directory, into settings.user_name; "Unknown User" when neither gives a name.
void read_drop_file();

// Applies one header-file line (trailing CR and LF already stripped). Returns true when it
// was a USER line, after which the status line is drawn again.
bool apply_header_line(char* line);

// Reads the header file line by line in pieces of at most 126 characters; on_user runs
// after each USER line. False when the file cannot be opened.
bool read_header_file(std::string_view name, void (*on_user)());
