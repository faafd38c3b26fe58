#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dos_fs.h"

SafeFile::~SafeFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
  }
}

bool SafeFile::open(std::string_view name, unsigned mode) {
  forced_mode_ = static_cast<int>(mode);
  return open(name);
}

bool SafeFile::open(std::string_view name) {
  target_ = dos_path(name);
  const std::size_t slash = target_.rfind('/');
  const std::string_view last = std::string_view(target_).substr(slash == std::string::npos ? 0 : slash + 1);
  // The name is replaced in its own folder: a name that is no file of that folder (".." or
  // ".": another folder) is refused.
  if (last.empty() || last == "." || last == "..") {
    error_ = EISDIR;
    return false;
  }
  // Never through a link: a symbolic link at the name is replaced by the new file (the rename
  // replaces the link, not what it points at), so nobody who can put a link in the folder
  // gets another file of ours written.
  struct stat st{};
  const bool exists = lstat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {  // not over a directory or a device
    error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  const std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  temp_ = dir + ".scrivo-save-XXXXXX";
  fd_ = mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  mode_t mode;
  if (forced_mode_ >= 0) {
    mode = static_cast<mode_t>(forced_mode_);
  } else if (exists && S_ISREG(st.st_mode)) {
    mode = st.st_mode & 0777;  // the old file's permissions carry over (never a set-id bit)
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd_, mode);
  return true;
}

bool SafeFile::flush_buffer() {
  std::size_t done = 0;
  while (done < buffer_.size() && !failed_) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else failed_ = true, error_ = n < 0 ? errno : ENOSPC;
  }
  buffer_.clear();
  return !failed_;
}

void SafeFile::write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return;
  buffer_.append(bytes);
  if (buffer_.size() >= 65536) flush_buffer();
}

bool SafeFile::commit() {
  if (fd_ < 0) return false;
  bool ok = flush_buffer();
  if (ok && fsync(fd_) != 0) ok = false, error_ = errno;
  if (::close(fd_) != 0 && ok) ok = false, error_ = errno;
  fd_ = -1;
  struct stat before{};
  const bool existed = lstat(target_.c_str(), &before) == 0 && S_ISREG(before.st_mode);
  if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0) ok = false, error_ = errno;
  // A BBS that compares modification times in whole seconds must see the save as new.
  struct stat after{};
  if (ok && existed && lstat(target_.c_str(), &after) == 0 && after.st_mtim.tv_sec <= before.st_mtim.tv_sec) {
    timespec times[2] = {after.st_atim, {before.st_mtim.tv_sec + 1, 0}};
    utimensat(AT_FDCWD, target_.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  if (!ok) ::unlink(temp_.c_str());
  return ok;
}
