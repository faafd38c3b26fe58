// The full screen's ends, as the menu's commands.
#include "shell/full_screen_loop.h"

#include "base/call.h"
#include "base/exit.h"
#include "base/scope_exit.h"
#include "comm/keys.h"
#include "buffer/line_buffer.h"
#include "comm/output.h"
#include "edit/input_line.h"
#include "files/drafts.h"
#include "fullscreen/editor.h"
#include "platform/door_log.h"
#include "shell/menu.h"
#include "shell/quit.h"
#include "shell/spelling.h"

bool full_screen_chosen() {
  switch (call.settings.full_screen) {
    case 1:
      if (call.settings.graphics) return true;
      door_log("-F1: the caller has no ANSI (-G1 or a drop file saying so): the line editor is used");
      return false;
    case 2: {
      if (!call.settings.graphics) {
        door_log("-F2: the caller has no ANSI (-G1 or a drop file saying so): the line editor is used");
        return false;
      }
      if (const auto remembered = remembered_full_screen()) return *remembered;  // asked once
      send_color(COLOR_PROMPT);
      send_text("\nFull-screen editor? (Y-n) ");
      const bool yes = ask_key(INPUT_YES_NO) != 'N';
      remember_full_screen(yes);
      return yes;
    }
    default: return false;
  }
}

// The screen cleared on leaving the full screen, the cursor at its top: a terminal that
// clears without homing (xterm, PuTTY) would otherwise ask the next question mid-row.
static void clear_after_full_screen() {
  clear_screen();
  if (call.settings.graphics) send_text("\x1b[1;1H");
}

// The menu, as the line editor has it, until C.
static void menu_until_continue() {
  clear_after_full_screen();
  for (;;) {
    const char key = menu_prompt();
    send_text("\n");
    if (key == 'C') return;
    run_command(key);
  }
}

void run_full_screen() {
  // A paste comes as text, never as keys, for as long as the call lasts: on the full screen,
  // at the menu and at every question. Turned off however the call ends (a save, the carrier,
  // the time): written straight to the line, nothing of it can throw.
  ask_for_bracketed_paste(true);
  const ScopeExit paste_mode_off([] { ask_for_bracketed_paste(false); });
  for (;;) {
    const FullScreenEnd end = full_screen_edit();
    if (end == FullScreenEnd::MENU) {
      menu_until_continue();
      continue;
    }
    clear_after_full_screen();
    if (end == FullScreenEnd::SPELL) {
      check_spelling();
      continue;
    }
    if (end == FullScreenEnd::SAVE) {
      if (line_count(call.buffer) == 0) {  // said, as the line editor says what it cannot do
        full_screen_notice("Nothing to save: the text is empty.");
        continue;
      }
      save_command(false, true);  // a restricted save ends the call here
      if (call.text_saved) end_program(EXIT_OK);  // saved: the call is over, as after S and Q
      continue;  // not saved: the text is still here
    }
    end_quit(false);  // asked and answered on the full screen
  }
}
