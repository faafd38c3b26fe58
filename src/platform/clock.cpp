// The system clock, or a source installed by a test.
#include "platform/clock.h"

#include <ctime>

namespace {
class SystemClock final : public ClockSource {
 public:
  int64_t seconds() override { return static_cast<int64_t>(std::time(nullptr)); }
  // The coarse clock (the kernel's tick, a few ms) is read without touching the hardware
  // counter: it is asked several times a byte, and nothing here needs finer than a tick.
  int64_t milliseconds() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
};
SystemClock system_clock;
ClockSource* source = &system_clock;
}  // namespace

int64_t clock_seconds() { return source->seconds(); }
int64_t clock_milliseconds() { return source->milliseconds(); }
void set_clock_source(ClockSource* s) { source = s ? s : &system_clock; }
