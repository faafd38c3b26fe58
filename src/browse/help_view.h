// The help command (Scrivo.HLP, paged) and the view command (any file, typed or paged).
#pragma once

#include <string>

constexpr const char* HELP_FILE_NAME = "Scrivo.HLP";

void show_text_file(bool help);
// Where the help file is: the current directory, then each PATH directory; empty if nowhere.
std::string find_help_file();
