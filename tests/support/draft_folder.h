// Drafts (and the callers' kept choices) in a folder of a scratch directory for the test's
// time, and off again afterwards.
#pragma once

#include <cstdlib>
#include <string>

#include "files/drafts.h"
#include "support/scratch_dir.h"

struct DraftFolder {
  std::string path;
  explicit DraftFolder(const ScratchDir& dir) : path(dir.path() + "/state/drafts") {
    setenv("SCRIVO_DRAFTS", path.c_str(), 1);
  }
  ~DraftFolder() { setenv("SCRIVO_DRAFTS", "none", 1); }
  DraftFolder(const DraftFolder&) = delete;
  DraftFolder& operator=(const DraftFolder&) = delete;
  std::string file(const char* caller) const { return path + "/" + draft_file_name(caller); }
};
