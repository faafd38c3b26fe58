// A folder of our own made inside a parent (an upload's), reached only through its descriptor
// once it is made: renaming it, or putting a link in its place, never turns what is done in it
// towards another folder.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

class PrivateFolder {
 public:
  // A new folder "<prefix>XXXXXX" (0700) in parent; nullopt with why set (in words for the
  // caller, no path) when parent is no folder, is a link, or can be written by someone who
  // could swap what is in it (another user owns it, or it is writable by others without the
  // sticky bit), or when the folder cannot be made.
  static std::optional<PrivateFolder> make(const std::string& parent, const char* prefix, std::string& why);

  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  PrivateFolder(const PrivateFolder&) = delete;
  ~PrivateFolder();  // its files and itself removed, where it still stands under its name

  int fd() const { return fd_; }
  const std::string& name() const { return name_; }  // inside the parent, for messages and tests

  struct Files {
    std::string one;     // the name of one regular file in it (empty: none)
    off_t bytes = 0;     // the size of every regular file in it
  };
  Files files() const;
  // A regular file's bytes (at most max), never through a link; nullopt when it is none.
  std::optional<std::string> read(const std::string& file, std::size_t max) const;
  // Every entry removed (no link followed); the folder itself stays.
  void empty() const;

 private:
  PrivateFolder(int parent_fd, int fd, std::string name) : parent_fd_(parent_fd), fd_(fd), name_(std::move(name)) {}
  int parent_fd_ = -1;
  int fd_ = -1;
  std::string name_;
};
