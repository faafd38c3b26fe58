// The folder made with mkdirat beside an open parent and used through openat, unlinkat and
// fdopendir on a duplicate; its own removal checks that its name still leads to it.
#include "platform/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace {

// Whether st, the parent, lets nobody but us (or root) rename what we make in it.
std::string parent_problem(const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) return "the temporary folder is no folder";
  if (st.st_uid != geteuid() && st.st_uid != 0) return "the temporary folder belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))
    return "others can change the temporary folder";
  return "";
}

std::string random_suffix() {
  static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand generator{std::random_device{}()};
  std::string s(6, 'x');
  for (char& c : s) c = LETTERS[generator() % (sizeof LETTERS - 1)];
  return s;
}

// Calls f(name) for each entry of the folder but "." and "..", read through a duplicate.
template <class F>
void each_entry(int fd, F f) {
  const int dup_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (dup_fd < 0) return;
  DIR* d = fdopendir(dup_fd);
  if (!d) {
    ::close(dup_fd);
    return;
  }
  rewinddir(d);  // the duplicate shares its offset with any earlier reading
  while (const dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) f(std::string(e->d_name));
  closedir(d);
}

}  // namespace

std::optional<PrivateFolder> PrivateFolder::make(const std::string& parent, const char* prefix, std::string& why) {
  const int parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (parent_fd < 0) {
    why = errno == ELOOP || errno == ENOTDIR ? "the temporary folder is a link or no folder" : std::strerror(errno);
    return std::nullopt;
  }
  struct stat st;
  if (fstat(parent_fd, &st) != 0 || !(why = parent_problem(st)).empty()) {
    if (why.empty()) why = std::strerror(errno);
    ::close(parent_fd);
    return std::nullopt;
  }
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = prefix + random_suffix();
    if (mkdirat(parent_fd, name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      why = std::strerror(errno);
      break;
    }
    const int fd = openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat made;
    if (fd >= 0 && fstat(fd, &made) == 0 && made.st_uid == geteuid() && (made.st_mode & 077) == 0)
      return PrivateFolder(parent_fd, fd, std::move(name));
    if (fd >= 0) ::close(fd);
    why = "the folder made for it was not ours";
    ::close(parent_fd);
    return std::nullopt;
  }
  if (why.empty()) why = "no free name";
  ::close(parent_fd);
  return std::nullopt;
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : parent_fd_(std::exchange(other.parent_fd_, -1)), fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)) {}

PrivateFolder::~PrivateFolder() {
  if (fd_ < 0) return;
  empty();
  // Removed under its name only while that name still leads to this folder (a moved one is
  // left where it went, empty); unlinkat removes no link and no folder that holds anything.
  struct stat mine, named;
  if (fstat(fd_, &mine) == 0 && fstatat(parent_fd_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(named.st_mode) && named.st_dev == mine.st_dev && named.st_ino == mine.st_ino)
    unlinkat(parent_fd_, name_.c_str(), AT_REMOVEDIR);
  ::close(fd_);
  ::close(parent_fd_);
}

PrivateFolder::Files PrivateFolder::files() const {
  Files found;
  each_entry(fd_, [&](const std::string& name) {
    struct stat st;
    if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      found.one = name;
      found.bytes += st.st_size;
    }
  });
  return found;
}

std::optional<std::string> PrivateFolder::read(const std::string& file, std::size_t max) const {
  const int fd = openat(fd_, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> text;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    text.emplace();
    char buf[65536];
    for (ssize_t n; text->size() < max && (n = ::read(fd, buf, sizeof buf)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      text->append(buf, std::min<std::size_t>(static_cast<std::size_t>(n), max - text->size()));
    }
  }
  ::close(fd);
  return text;
}

void PrivateFolder::empty() const {
  each_entry(fd_, [&](const std::string& name) {
    if (unlinkat(fd_, name.c_str(), 0) != 0 && errno == EISDIR) unlinkat(fd_, name.c_str(), AT_REMOVEDIR);
  });
}
