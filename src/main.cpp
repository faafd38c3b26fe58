// The executable: `scrivo --spy` watches a running call, `--help` and `--version` say what it
// is; anything else is one call, with the console chosen from the environment.
#include <cstring>

#include "platform/console_select.h"
#include "shell/settings.h"
#include "shell/spelling.h"
#include "shell/startup.h"
#include "spy/spy.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--spy") == 0) return spy_main(argc, argv);
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return print_full_help(stdout), 0;
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return print_version(stdout), 0;
  set_console_device(choose_console(argc, argv));
  const int code = scrivo_main(argc, argv);
  leave_dictionary_to_the_system();  // one call a process: the system takes it all back at once
  return code;
}
