// `scrivo --spy PATH|FOLDER`: the SysOp's console of a running call, on this terminal. PATH
// is a call's console socket; a FOLDER's live nodes are listed to choose from.
#pragma once

#include <string>
#include <string_view>

// The SysOp's typed bytes on their way to the editor, without the detach key: Ctrl-] then q
// (or Q) detaches, Ctrl-] twice sends one Ctrl-], Ctrl-] then anything else sends both. The
// prefix may end one read and its key begin the next.
class DetachKey {
 public:
  // The bytes to send; after the detach key nothing more is taken.
  std::string pass(std::string_view typed);
  bool detached() const { return detached_; }

 private:
  bool after_prefix_ = false;
  bool detached_ = false;
};

// argv[1] is "--spy". The exit status: 0 detached or the call ended, 1 refused or unreachable.
int spy_main(int argc, char** argv);
