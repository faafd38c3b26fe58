// SysOp chat and the shell.
#include "shell/sysop.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "base/call.h"
#include "base/scope_exit.h"
#include "comm/caller_line.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "comm/status_line.h"
#include "comm/carrier.h"
#include "console/screen.h"
#include "edit/input_line.h"
#include "platform/console_device.h"
#include "platform/signals.h"
#include "text/columns.h"
#include "shell/take_line.h"

void sysop_chat() {
  call.input_template.clear();
  if (call.input_interrupted) return;
  // Over the full screen the chat has the screen to itself; the full screen is drawn again
  // where the caller was when it ends. Its lines are typed as the line editor types them.
  const bool full_screen = call.full_screen_keys;
  call.full_screen_keys = false;
  const ScopeExit back([full_screen] { call.full_screen_keys = full_screen; });
  if (full_screen) clear_screen();
  send_text("\n\nChat mode engaged\n\n");
  const int w = call.settings.width;
  while (call.chat_active) {
    std::string line = input_line({.max_len = static_cast<uint8_t>(w - 1), .mode = INPUT_TEXT, .auto_return = true});
    if (!call.chat_active) break;
    if (static_cast<int>(text_columns(line)) < w - 2) {
      send_text("\n\n");
      continue;
    }
    // A line ended by its length: its last, unfinished word starts the next line (each column
    // of it erased).
    if (line.back() != ' ' && line.find(' ') != std::string::npos) {
      const std::size_t start = line.rfind(' ') + 1;
      for (std::size_t i = 0, n = text_columns(std::string_view(line).substr(start)); i < n; ++i) send_text("\b \b");
      call.input_template = line.substr(start);
    }
    send_text("\n");
  }
  send_text("\nChat mode ended\n");
  call.input_interrupted = true;
  call.input_template.clear();
  redraw_status_line();
}

void shell_to_dos() {
  send_text("\nThe SysOp has jumped to DOS...please wait...\n");
  show_status_line(STATUS_CLEAR);
  drain_line();
  char cwd[PATH_MAX];
  const bool have_cwd = getcwd(cwd, sizeof cwd) != nullptr;
  line_give_back();
  const char* shell = std::getenv("SHELL");
  // The watchdogs go on while the shell runs: a BBS reclaiming the node or a caller hanging up
  // ends the shell and the call, so a forgotten shell cannot hold the node.
  const auto call_over = [] {
    return termination_requested() || (call.settings.baud != 0 && !line_status().carrier);
  };
  std::string why;
  if (!console_device().run_shell(shell && *shell ? shell : "/bin/sh", "\nEXIT to return to editor\n", call_over,
                                  &why) &&
      !why.empty())
    local_print("\n%s\n", why.c_str());  // the SysOp's screen only
  if (termination_requested()) carrier_lost();
  check_carrier();
  take_line_or_end();
  if (have_cwd && chdir(cwd) != 0) {
    // The directory went away while the shell ran; the editor goes on where it is.
  }
  call.input_interrupted = true;
  send_text("\nThe SysOp has returned...please continue...\n");
  redraw_status_line();
  local_print("\x1b[%d;1H\n", screen.window_height);
}
