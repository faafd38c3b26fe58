// Device identities from fstat, with the terminal behind an indirect name from TIOCGDEV.
#include "platform/device_identity.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

bool DeviceIdentity::same_as(const DeviceIdentity& other) const {
  if (!known || !other.known || is_char != other.is_char) return false;
  return is_char ? rdev == other.rdev : (dev == other.dev && ino == other.ino);
}

namespace {

// /dev/tty (5,0) and /dev/console (5,1) name whichever terminal they stand for.
bool indirect_terminal(const struct stat& st) {
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == 5 && minor(st.st_rdev) <= 1;
}

}  // namespace

DeviceIdentity identify_descriptor(int fd) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return {};
  DeviceIdentity id{true, S_ISCHR(st.st_mode), st.st_dev, st.st_ino, st.st_rdev};
  // The real terminal of any terminal descriptor: for /dev/tty the controlling terminal.
  unsigned int real = 0;
  if (id.is_char && isatty(fd) && ioctl(fd, TIOCGDEV, &real) == 0) id.rdev = static_cast<dev_t>(real);
  return id;
}

DeviceIdentity identify_path(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  if (indirect_terminal(st)) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    DeviceIdentity id = identify_descriptor(fd);
    if (fd >= 0) close(fd);
    if (!id.known) id = DeviceIdentity{true, true, st.st_dev, st.st_ino, st.st_rdev};
    return id;
  }
  return DeviceIdentity{true, S_ISCHR(st.st_mode), st.st_dev, st.st_ino, st.st_rdev};
}
