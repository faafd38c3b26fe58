// Replacing a file safely: the new contents go to a temporary file in the name's own folder,
// every write is checked, the file is synced and then renamed over the name. Until commit()
// succeeds the old file stays exactly as it was. Nothing is ever written through a link: a
// symbolic link at the name is replaced by the new file, its target left alone.
#pragma once

#include <string>
#include <string_view>

class SafeFile {
 public:
  SafeFile() = default;
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Starts the replacement of name (a DOS-style name); false when no file can be created
  // there, or the name is a folder (".", "..", a directory) or a device.
  bool open(std::string_view name);
  // The same, the new file getting exactly this mode (a private file: 0600).
  bool open(std::string_view name, unsigned mode);
  void write(std::string_view bytes);
  // Writes out, syncs and renames; false (old file untouched) when anything failed.
  bool commit();
  // Why open() or commit() failed: an errno value.
  int error() const { return error_; }

 private:
  bool flush_buffer();

  std::string target_, temp_;
  int fd_ = -1;
  bool failed_ = false;
  int forced_mode_ = -1;
  int error_ = 0;
  std::string buffer_;
};
