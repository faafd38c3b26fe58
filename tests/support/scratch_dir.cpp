/*
 * Gives a test its own fresh directory under the system's temporary folder and makes it the
 * process's working directory, so that relative names opened by the program land there.
 */
#include "support/scratch_dir.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

ScratchDir::ScratchDir() {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) old_cwd_ = cwd;
  std::string templ = (std::filesystem::temp_directory_path() / "scrivo-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so templ holds the real name only after this call.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp");
  path_ = templ;
  if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir");
}

ScratchDir::~ScratchDir() {
  if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) {}
  // Given an error code, remove_all reports a failure there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
}

std::string ScratchDir::read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ScratchDir::exists(const std::string& name) const { return std::filesystem::exists(path_ + "/" + name); }
