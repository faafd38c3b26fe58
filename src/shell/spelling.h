// The spelling check (K at the menu, Ctrl-R on the full screen): each unknown word shown in
// its line with the dictionary's suggestions, to take one, type a replacement, skip it, skip
// it everywhere for the call, or stop. Lines behind a quote prefix are not checked.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The dictionary: -D, else SCRIVO_DICT, else en_US. One that is missing is said, never fatal.
void check_spelling();
// At the process's end: the dictionary (megabytes in small pieces) is left for the system to
// take back at once, not freed a piece at a time. Sanitizer builds free it, to see any leak.
void leave_dictionary_to_the_system();
// The suggestions numbered, two spaces apart, in rows of at most columns: a row ends between
// two suggestions, never inside one.
std::string suggestion_rows(const std::vector<std::string>& suggestions, std::size_t columns);
// Whether a line is quoted text (" AC> ", " > "): the spelling check leaves it alone.
bool quoted_line(const char* text);
