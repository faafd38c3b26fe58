// Quit and the exit clean-up.
#include "shell/quit.h"

#include "base/exit.h"
#include "buffer/line_buffer.h"
#include "comm/caller_line.h"
#include "comm/output.h"
#include "comm/carrier.h"
#include "console/ansi.h"
#include "edit/input_line.h"
#include "files/drafts.h"
#include "files/save.h"
#include "handover/header.h"
#include "shell/settings.h"

void quit_editor(bool forced) {
  if (!forced) {
    send_text("Quit (abort)...are you sure? (Y-n) ");
    if (ask_key(INPUT_YES_NO) == 'N') {
      send_text("\n");
      return;
    }
  }
  end_quit(forced);
}

void end_quit(bool forced) {
  if (!forced) call.caller_quit = true;  // nothing is kept for the next call
  // A message going back to the BBS (a reply, a hand-over) is never left as it came: exit 0
  // would post the message being answered, or the file as it was, as this caller's text.
  if (!forced && (call.settings.restricted || message_for_bbs())) {
    remove_msgtmp_files();
    end_program(EXIT_ABORTED);
  }
  // The SysOp's Alt-X ends a message for the BBS as the time limit does: once the prompt has
  // unwound, what was typed is saved, the half-typed line included.
  if (forced && message_for_bbs()) end_program_time_up();
  end_program(EXIT_OK);
}

int time_limit_exit_code() {
  call.paging_mode = PAGING_OFF;  // no More prompt while the call ends
  if (!message_for_bbs()) return EXIT_OK;
  keep_unfinished_line();  // what was being typed when the time ran out is saved with the rest
  // Exit 0 with MSGTMP unchanged would post the message being answered as this caller's reply.
  if (line_count(call.buffer) > 0 && save_message(1, line_count(call.buffer)) == 0) return EXIT_OK;
  remove_msgtmp_files();
  return EXIT_ABORTED;
}

void exit_cleanup() {
  line_final_drain();
  line_give_back();
  // Files are closed by their owners as they finish; nothing is left open here.
  ansi_write("\x1b[0m\x1b[2JScrivo down...\n");
}
