// Helpers for running the program in-process: a fresh program state with the local screen
// captured, and the grid read back as text.
#pragma once

#include <string>
#include <vector>

// Resets every record, installs a capture console writing into *local, and sizes the screen.
void fresh_program(std::string* local);

// Runs scrivo_main with the given arguments (argv[0] is supplied).
int run_scrivo(const std::vector<std::string>& args);

// Row r of the grid as text (CP437 bytes, trailing spaces removed).
std::string screen_row(int r);
