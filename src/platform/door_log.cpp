// Lines for a door's log file.
#include "platform/door_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

// Standard error is checked afresh on each call, and the whole line goes out in one write.
void door_log(std::string_view text) {
  struct stat st;
  if (fstat(2, &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::string line = "scrivo: " + std::string(text) + "\n";
  (void)!write(2, line.data(), line.size());
}
