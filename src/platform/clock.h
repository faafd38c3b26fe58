// The clock: wall-clock seconds (the editor's time limits) and a monotonic millisecond count
// (drawing and waits). Tests replace the source with a simulated one.
#pragma once

#include <cstdint>

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual int64_t seconds() = 0;       // seconds since the epoch, 64-bit
  virtual int64_t milliseconds() = 0;  // monotonic
};

int64_t clock_seconds();
int64_t clock_milliseconds();

// Installs a source; null puts the system clock back.
void set_clock_source(ClockSource* source);
