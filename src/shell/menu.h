// The command menu: one key per command, dispatched to the part that owns it. The loop never
// returns; the program ends only through quit, the restricted save, or a watchdog.
#pragma once

constexpr const char* COMMAND_KEYS = ">$!FMVPAETNCIDRSQL?HZKUW";

// One accepted, upper-cased command key, or NUL for Enter alone.
char menu_prompt();
[[noreturn]] void run_command_loop();
// Carries out one command key (the loop's body after the prompt).
void run_command(char key);
// S (and P, partial): the file name asked in an open call, the tagline offered (not for a
// partial save; full_screen: its list on the whole screen), then the save; a restricted save
// ends the call.
void save_command(bool partial, bool full_screen = false);
