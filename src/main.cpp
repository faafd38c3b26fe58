// The executable: the console chosen from the environment, then one call.
#include "platform/console_select.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  set_console_device(choose_console(argc, argv));
  return scrivo_main(argc, argv);
}
