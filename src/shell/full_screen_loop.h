// The full screen as a call's way of typing (-F): chosen at start-up, and what its keys ask
// for carried out as the menu's own commands.
#pragma once

// Whether this call types on the full screen: -F1 for a caller with ANSI, -F2 as the caller
// answers (and answered before: the answer is kept with the drafts). Without ANSI the line
// editor is used, and the door's log says why.
bool full_screen_chosen();
// The full screen until the call ends: ESC gives the menu (C comes back), Ctrl-Z saves and
// ends as S and Q do, Ctrl-A aborts after "Abort this message? (y-N)" as Q does.
[[noreturn]] void run_full_screen();
