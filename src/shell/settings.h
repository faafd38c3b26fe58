// The command line: the switches read into the call's settings, and the help text.
#pragma once

#include <cstdint>

#include "base/call.h"

extern const char HELP_TEXT[];

// Puts every setting back to its default (a fresh call's).
void reset_settings();

// Reads the switches from argv[2] on into settings. -H (also in the file-name position)
// prints the help and ends the program with exit code 0.
int parse_command_line(int argc, char** argv);

// One switch letter and its value text, as the parser splits an argument.
struct SwitchArg {
  char letter;             // upper-cased; 0 for a lone "-"
  const char* value;       // text after the letter
};
// Splits an argument that starts with "-"; false for one that does not.
bool split_switch(const char* arg, SwitchArg& out);
