// Output routines.
#include "comm/output.h"

#include <cstdarg>
#include <cstdio>

#include "console/ansi.h"

void local_print(const char* format, ...) {
  char text[513];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ansi_write(text);
}
