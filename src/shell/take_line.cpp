// The caller's line taken up, or the call ended.
#include "shell/take_line.h"

#include "base/exit.h"
#include "comm/caller_line.h"
#include "comm/output.h"

void take_line_or_end() {
  if (!line_open()) {
    local_print("\nFossil not responding...RTFM.");
    end_program(EXIT_FATAL);
  }
}
