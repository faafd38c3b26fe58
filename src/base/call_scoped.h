// A module's state for one call, kept beside the call record where the record's layer cannot
// hold it: what a device keeps (the local screen and its ANSI state, the caller's line, the
// local keyboard, the signals received, the buffer's lines). Each such module names its reset
// once, with a CallScoped object at namespace scope next to the state; begin_call() resets
// all of them and then the record, so a new call is one reset and no call sees another's
// state.
#pragma once

using CallReset = void (*)();

class CallScoped {
 public:
  explicit CallScoped(CallReset reset);
};

// A fresh call: every registered state reset (in the order the modules registered), then
// the call record.
void begin_call();
