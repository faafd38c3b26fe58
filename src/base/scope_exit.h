// Runs a piece of code when the scope ends, however it ends (a return, a thrown ProgramExit):
// the state a routine changes for its own time is put back in one place.
//
//   const uint8_t saved = call.paging_mode;
//   call.paging_mode = PAGING_OFF;
//   const ScopeExit restore([&] { call.paging_mode = saved; });
#pragma once

#include <utility>

template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};
