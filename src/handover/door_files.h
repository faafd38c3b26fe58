// The door drop files today's packages write (DOOR32.SYS, DOOR.SYS, DORINFO1.DEF): the
// fallback for what the command line and the editor's own files leave unsaid: the caller's
// name, the minutes left, ANSI, the screen length and the node number. Parsers take text; the appliers put
// what was found into the call record, never over a switch that was given.
#pragma once

#include <string>
#include <string_view>

struct DoorInfo {
  bool found = false;
  std::string name;       // the alias, else the real name
  long minutes = -1;      // -1: not said
  int ansi = -1;          // 1 ANSI, 0 not, -1 not said
  int screen_length = -1; // -1: not said
  int node = -1;          // the BBS's node number; -1: not said
};

DoorInfo parse_door32_sys(std::string_view text);
DoorInfo parse_door_sys(std::string_view text);
DoorInfo parse_dorinfo_def(std::string_view text);

// The first of DOOR32.SYS, DOOR.SYS and DORINFO1.DEF beside the message file (or in the
// working folder), read once at start-up.
DoorInfo read_door_file();
// The minutes, ANSI and screen length, before the time limit is made absolute.
void apply_door_settings(const DoorInfo& door);
// The name, when neither the family's drop files nor the editor-info files gave one; true
// when it was taken.
bool apply_door_name(const DoorInfo& door);
// The node number: -N's, else the drop file's, else Synchronet's SBBSNNUM, else the -C port
// number; 0 when nothing says.
int node_number(const DoorInfo& door);
