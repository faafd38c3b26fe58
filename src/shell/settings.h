// The one record of per-call settings, filled from the command line at start-up and read
// directly by every part of the editor.
#pragma once

#include <cstdint>

#include "shell/text_field.h"

constexpr std::size_t MESSAGE_FILE_MAX = 132;
constexpr std::size_t USER_NAME_MAX = 35;

struct SessionSettings {
  TextField<MESSAGE_FILE_MAX> message_file;  // always upper-cased
  bool restricted = true;
  uint8_t graphics = 0;
  uint8_t screen_length = 24;
  uint8_t width = 80;
  uint8_t comm_port = 0;
  uint16_t baud = 0;  // 0: a local call
  bool no_timeslice = false;
  // Until start-up finishes, the time limit in seconds; then the absolute end of the call.
  // 64-bit so that the clock and a large -T cannot overflow.
  int64_t end_time = 1800;
  uint8_t video_method = 0;
  uint16_t max_lines = 65535;
  TextField<USER_NAME_MAX> user_name;
};

extern SessionSettings settings;

extern const char HELP_TEXT[];

// Puts every field back to its default (a fresh call).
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
