// The start-up sequence and the outer frame that turns every ending into an exit code.
#include "shell/startup.h"

#include <cstring>

#include "buffer/line_buffer.h"
#include "comm/output.h"
#include "console/ansi.h"
#include "console/screen.h"
#include "platform/clock.h"
#include "platform/console_device.h"
#include "platform/signals.h"
#include "shell/exit.h"
#include "shell/header.h"
#include "shell/settings.h"
#include "shell/text_ops.h"

const char BANNER_PRODUCT_LINE[] = "Scrivo, the Orvel Text Editor";
const char BUILD_DATE[] = __DATE__;
const char BUILD_TIME[] = __TIME__;

void reset_program_state() {
  reset_settings();
  reset_header();
  clear_buffer();
  reset_screen();
  reset_console_state();
  reset_exit_state();
  reset_signal_state();
}

static void show_banner() {
  local_print("\n\x1b[0;1;37m%s\nCompiled: %s  %s\x1b[0m\n", BANNER_PRODUCT_LINE, BUILD_DATE, BUILD_TIME);
}

static void start_up(int argc, char** argv) {
  video_init(1, 0);
  install_signal_handlers();
  show_banner();
  clear_buffer();
  if (argc < 2) {
    local_print("\nMust pass filename as first argument\nScrivo -H for help\n");
    end_program(EXIT_FATAL);
  }
  // A longer name is refused, not cut: a cut name could make the editor write another file.
  if (std::strlen(argv[1]) > MESSAGE_FILE_MAX && !equals_nocase(argv[1], "-H")) {
    local_print("\nFile name too long (at most %zu characters)\n", MESSAGE_FILE_MAX);
    end_program(EXIT_FATAL);
  }
  settings.message_file.assign(argv[1]);
  upper_case(settings.message_file.data());
  parse_command_line(argc, argv);
  settings.end_time += clock_seconds();
  if (settings.width < 32 || settings.width > 80) settings.width = 80;
}

int scrivo_main(int argc, char** argv) {
  reset_program_state();
  int code = EXIT_OK;
  try {
    start_up(argc, argv);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  console_finish();
  return code;
}
