// The command line: the switches read into the call's settings, and the help text.
#pragma once

#include <cstdint>

#include "base/call.h"

#include <cstdio>

extern const char HELP_TEXT[];
// scrivo --help: every switch, link form and variable, a line each; scrivo --version.
void print_full_help(std::FILE* out);
void print_version(std::FILE* out);

// Puts every setting back to its default (a fresh call's).
void reset_settings();

// Reads the switches from argv[2] on into settings. -H (also in the file-name position)
// prints the help and ends the program with exit code 0.
int parse_command_line(int argc, char** argv);

