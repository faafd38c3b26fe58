// What a broken invariant does.
#include "base/invariant.h"

#include <cstdio>
#include <cstdlib>

void invariant_broken(const char* fault, const char* file, int line) {
  std::fprintf(stderr, "scrivo: invariant broken at %s:%d: %s\n", file, line, fault);
  std::abort();
}
