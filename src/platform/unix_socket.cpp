// Listening on and connecting to Unix sockets at a path.
#include "platform/unix_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Opens Unix stream sockets at a path, for listening or connecting, and guards the file that
// stands for them. listen_unix takes over an existing path only when it is a socket nobody answers
// on, and returns the descriptor with the file's device and inode. remove_socket_file compares
// those later, so it deletes only the file that was made. Failures put a reason in why, and the
// descriptors returned are non-blocking and the caller's to close.
bool address_of(const std::string& path, sockaddr_un& addr, std::string& why) {
  addr = sockaddr_un{};
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) {
    why = "the path is " + std::string(path.empty() ? "empty" : "too long for a socket");
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Reads errno, so call it before a cleanup call such as close can change it.
std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Whether something listens at the socket file path (connect answers).
bool socket_is_live(const sockaddr_un& addr) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;  // cannot tell: treat as live, never remove it
  const int r = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  // Only a refusal or a vanished file proves that nobody listens. Other errors, such as EAGAIN
  // from a full backlog, count as live and keep the file.
  const bool refused = r != 0 && (errno == ECONNREFUSED || errno == ENOENT);
  close(fd);
  return !refused;
}

}  // namespace

ListeningSocket listen_unix(const std::string& path, std::string& why) {
  ListeningSocket made;
  sockaddr_un addr;
  if (!address_of(path, addr, why)) return made;
  struct stat st;
  // lstat looks at the path itself, so a symbolic link is turned down as not a socket instead of
  // being followed.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      why = "something that is not a socket is already there";
      return made;
    }
    if (socket_is_live(addr)) {
      why = "another editor is listening there";
      return made;
    }
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      why = reason("cannot replace the stale socket");
      return made;
    }
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = reason("socket");
    return made;
  }
  // The mask belongs to the whole process, so it is put back right after bind.
  const mode_t old_mask = umask(0177);  // made 0600 from the start, not changed afterwards
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  umask(old_mask);
  // The order matters: the first failure stops the chain with its errno intact, and the final
  // lstat records the identity of the file just bound.
  if (bound != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0 || lstat(path.c_str(), &st) != 0) {
    why = reason(bound != 0 ? "bind" : "listen");
    // If bind failed, the file at the path is not ours and stays.
    if (bound == 0) unlink(path.c_str());
    close(fd);
    return made;
  }
  made.fd = fd;
  made.dev = st.st_dev;
  made.ino = st.st_ino;
  return made;
}

void remove_socket_file(const std::string& path, const ListeningSocket& made) {
  struct stat st;
  // An inode of 0 means nothing was made. If another editor has since put its own socket there,
  // the numbers differ and it is left alone.
  if (made.ino != 0 && lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == made.dev &&
      st.st_ino == made.ino)
    unlink(path.c_str());
}

int connect_unix(const std::string& path, int timeout_ms, std::string& why) {
  sockaddr_un addr;
  if (!address_of(path, addr, why)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = reason("socket");
    return -1;
  }
  // A full backlog answers EAGAIN at once: try again until the time is up.
  for (int waited = 0;; waited += 20) {
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) break;
    // waited adds up the pauses, not real time: a timeout of 100 gives six tries, at 0, 20, 40,
    // 60, 80 and 100, and a timeout of 0 gives one.
    if (errno != EAGAIN || waited >= timeout_ms) {
      why = errno == EAGAIN ? "no answer" : std::strerror(errno);
      close(fd);
      return -1;
    }
    poll(nullptr, 0, 20);
  }
  return fd;
}

// Accepts a peer whose user is our effective user or root; when the kernel cannot name the peer,
// the answer is false.
bool peer_is_trusted(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == geteuid() || cred.uid == 0;
}
