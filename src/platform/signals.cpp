// Signal handlers; each only sets a flag or runs the clean-up it was given.
#include "platform/signals.h"

#include <signal.h>

#include <initializer_list>

#include "base/call_scoped.h"
#include "base/exit.h"

namespace {
volatile sig_atomic_t terminate_flag = 0;
volatile sig_atomic_t winch_flag = 0;
void (*before_fatal_death)() = nullptr;  // set once at start-up, before any handler can run

void on_break(int) { (void)break_handler(); }
void on_terminate(int) { terminate_flag = 1; }
volatile sig_atomic_t winch_count = 0;
void on_winch(int) {
  winch_flag = 1;
  winch_count = winch_count + 1;
}
void on_fatal(int sig) {
  if (before_fatal_death) before_fatal_death();
  raise(sig);  // the handler was reset to the default, so this ends the process
}

void handle(int sig, void (*fn)(int), int flags) {
  struct sigaction sa{};
  sa.sa_handler = fn;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}
}  // namespace

void install_signal_handlers(void (*cleanup)()) {
  before_fatal_death = cleanup;
  handle(SIGINT, on_break, SA_RESTART);
  handle(SIGQUIT, on_break, SA_RESTART);
  handle(SIGPIPE, SIG_IGN, 0);
  handle(SIGTSTP, SIG_IGN, 0);
  handle(SIGTTOU, SIG_IGN, 0);  // taking the terminal back from the SysOp's shell
  handle(SIGTERM, on_terminate, 0);  // no SA_RESTART: a blocked poll wakes up
  handle(SIGHUP, on_terminate, 0);
  handle(SIGWINCH, on_winch, SA_RESTART);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) handle(sig, on_fatal, SA_RESETHAND);
}

bool termination_requested() { return terminate_flag != 0; }

int window_changes() { return winch_count; }

bool take_window_changed() {
  if (!winch_flag) return false;
  winch_flag = 0;
  return true;
}

void reset_signal_state() { terminate_flag = 0; winch_flag = 0; }

static const CallScoped signals_of_the_call{reset_signal_state};
