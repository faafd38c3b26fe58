// The resets of the call's state, run together.
#include "base/call_scoped.h"

#include <vector>

#include "base/call.h"

namespace {
std::vector<CallReset>& resets() {
  static std::vector<CallReset> all;  // built at start-up, before main; never changed after
  return all;
}
}  // namespace

CallScoped::CallScoped(CallReset reset) { resets().push_back(reset); }

void begin_call() {
  for (const CallReset reset : resets()) reset();
  call = Call{};
}
