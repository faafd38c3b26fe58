/*
 * Converts the MemAvailable line of /proc/meminfo from KiB to bytes and caps it at the soft
 * RLIMIT_AS; when the line cannot be read the result is 0.
 */
#include "platform/memory.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

uint64_t available_memory_bytes() {
  uint64_t available = 0;
  if (FILE* f = std::fopen("/proc/meminfo", "re")) {
    char line[128];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) available = kib * 1024;
    std::fclose(f);
  }
  rlimit lim{};
  if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < available)
    available = lim.rlim_cur;
  return available;
}
