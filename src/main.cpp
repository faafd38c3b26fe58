// The executable: `scrivo --spy` watches a running call; anything else is one call, with the
// console chosen from the environment.
#include <cstring>

#include "platform/console_select.h"
#include "shell/spelling.h"
#include "shell/startup.h"
#include "spy/spy.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--spy") == 0) return spy_main(argc, argv);
  set_console_device(choose_console(argc, argv));
  const int code = scrivo_main(argc, argv);
  leave_dictionary_to_the_system();  // one call a process: the system takes it all back at once
  return code;
}
