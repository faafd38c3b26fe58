// Standard error made a file for the life of the object, as a BBS makes it a door's log: the
// lines the program writes for the SysOp are read back with text().
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "support/scratch_dir.h"

class DoorLogCapture {
 public:
  explicit DoorLogCapture(const ScratchDir& dir) : dir_(dir), saved_(dup(2)) {
    const int log = open("door.log", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(log, 2);
    close(log);
  }
  ~DoorLogCapture() { stop(); }
  DoorLogCapture(const DoorLogCapture&) = delete;
  DoorLogCapture& operator=(const DoorLogCapture&) = delete;
  // Standard error back as it was; what was logged stays readable.
  void stop() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::string text() const { return dir_.read("door.log"); }

 private:
  const ScratchDir& dir_;
  int saved_;
};
