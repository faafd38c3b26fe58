#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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
  struct stat st{};
  // A file that is a symbolic link is saved through it: the new contents replace the file
  // it points at, in that file's folder, and the link stays. A private file never is.
  if (forced_mode_ < 0 && lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (realpath(target_.c_str(), real)) target_ = real;
  }
  if (stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {  // not over a directory
    error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  const std::size_t slash = target_.rfind('/');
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
  } else if (stat(target_.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;  // the old file's permissions carry over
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
  const bool existed = stat(target_.c_str(), &before) == 0;
  if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0) ok = false, error_ = errno;
  // A BBS that compares modification times in whole seconds must see the save as new.
  struct stat after{};
  if (ok && existed && stat(target_.c_str(), &after) == 0 && after.st_mtim.tv_sec <= before.st_mtim.tv_sec) {
    timespec times[2] = {after.st_atim, {before.st_mtim.tv_sec + 1, 0}};
    utimensat(AT_FDCWD, target_.c_str(), times, 0);
  }
  if (!ok) ::unlink(temp_.c_str());
  return ok;
}
