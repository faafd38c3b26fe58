// The caller's line on Linux descriptors.
#include "platform/link.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/clock.h"

// A connection out to HOST:PORT (a door whose BBS names a loopback port), within a few
// seconds; -1 when none can be made.
static int connect_to(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    bool connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t len = sizeof error;
      connected = poll(&p, 1, 5000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
    if (!connected) ::close(fd), fd = -1;
  }
  freeaddrinfo(found);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // our own socket: sends use MSG_DONTWAIT
  return fd;
}

std::unique_ptr<Link> Link::open(const LinkAddress& address, std::string* why) {
  std::unique_ptr<Link> link(new Link);
  link->telnet_ = address.telnet;
  const auto refuse = [&](const std::string& reason) -> std::unique_ptr<Link> {
    if (why) *why = reason;
    return nullptr;  // an opened path is closed with the link
  };
  const auto failed = [](const std::string& what) { return what + ": " + std::strerror(errno); };
  switch (address.kind) {
    case LinkAddress::PATH:
      // Not as the controlling terminal: a hang-up must not signal us, carrier tells it.
      link->in_fd_ = link->out_fd_ = ::open(address.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
      if (link->in_fd_ < 0) return refuse(failed("cannot open " + address.path));
      link->owns_fd_ = true;
      // Our own open file: blocking reads are never issued, but opening a modem line without
      // carrier needs O_NONBLOCK, which is then cleared for the writes' sake.
      fcntl(link->in_fd_, F_SETFL, fcntl(link->in_fd_, F_GETFL) & ~O_NONBLOCK);
      break;
    case LinkAddress::FD:
      if (fcntl(address.fd, F_GETFD) < 0) return refuse("descriptor " + std::to_string(address.fd) + " is not open");
      link->in_fd_ = link->out_fd_ = address.fd;
      break;
    case LinkAddress::STDIO:
      if (fcntl(0, F_GETFD) < 0 || fcntl(1, F_GETFD) < 0) return refuse("standard input or output is closed");
      link->in_fd_ = 0;
      link->out_fd_ = 1;
      break;
    case LinkAddress::TCP:
      link->in_fd_ = link->out_fd_ = connect_to(address.path, address.port);
      if (link->in_fd_ < 0) return refuse("cannot connect to " + address.path + " port " + address.port);
      link->owns_fd_ = true;
      break;
  }
  // A line is a terminal device, a connected socket or a pipe: never a regular file, whose
  // bytes would be read as keys and which the output would overwrite, nor a socket that
  // listens for callers instead of being one.
  for (const int fd : {link->in_fd_, link->out_fd_}) {
    struct stat st{};
    if (fstat(fd, &st) != 0) return refuse(failed("descriptor " + std::to_string(fd)));
    if (!(S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISFIFO(st.st_mode)))
      return refuse("descriptor " + std::to_string(fd) + (S_ISREG(st.st_mode) ? " is a file" : " is not a line") +
                    ", not a terminal, a socket or a pipe");
    int listening = 0;
    socklen_t size = sizeof listening;
    if (S_ISSOCK(st.st_mode) && getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening)
      return refuse("descriptor " + std::to_string(fd) + " is a listening socket, not a caller's connection");
    if (fd == link->out_fd_) link->is_socket_ = S_ISSOCK(st.st_mode);
  }
  // The descriptor may be shared with the BBS, so O_NONBLOCK is never set on it; a new open
  // file description of the same pipe or terminal can be non-blocking without touching theirs.
  if (!link->is_socket_) {
    const std::string self = "/proc/self/fd/" + std::to_string(link->out_fd_);
    link->write_fd_ = ::open(self.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  }
  link->is_tty_ = isatty(link->in_fd_) && tcgetattr(link->in_fd_, &link->saved_) == 0;
  link->saved_valid_ = link->is_tty_;
  int bits = 0;
  // A line set to ignore modem control (stty clocal) has no carrier to watch: a direct cable.
  link->has_modem_lines_ = link->is_tty_ && !(link->saved_.c_cflag & CLOCAL) && ioctl(link->in_fd_, TIOCMGET, &bits) == 0;
  return link;
}

Link::~Link() {
  give_back();
  if (write_fd_ >= 0) ::close(write_fd_);
  if (owns_fd_) ::close(in_fd_);
}

bool Link::take() {
  if (taken_) return true;
  if (is_tty_) {
    termios raw = saved_;
    cfmakeraw(&raw);           // 8 bits, no echo, no line editing, no signals, no translation
    raw.c_cflag |= CREAD;
    raw.c_cc[VMIN] = 1;        // reads follow poll(), so they never wait
    raw.c_cc[VTIME] = 0;
    cfsetispeed(&raw, cfgetispeed(&saved_));  // the speed is left as it was
    cfsetospeed(&raw, cfgetospeed(&saved_));
    if (tcsetattr(in_fd_, TCSADRAIN, &raw) != 0) return false;
  }
  taken_ = true;
  if (telnet_ && !greeted_) {  // once per connection: taking the line back after a shell is silent
    tx_ += telnet_decoder_.greeting();
    greeted_ = true;
  }
  return true;
}

void Link::give_back() {
  if (!taken_) return;
  taken_ = false;
  if (saved_valid_) tcsetattr(in_fd_, TCSADRAIN, &saved_);
}

void Link::lose() {
  gone_ = true;
  tx_.clear();
  stalled_since_ms_ = -1;
}

void Link::read_ahead() {
  if (gone_ || input_ended_) return;
  const int64_t now = clock_milliseconds();
  if (now == last_look_ms_) return;
  last_look_ms_ = now;
  if (rx_pos_ == rx_.size()) rx_.clear(), rx_pos_ = 0;
  while (rx_.size() - rx_pos_ < LINK_RX_CAPACITY) {
    pollfd p{in_fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return;
    char chunk[1024];
    const ssize_t n = is_socket_ ? recv(in_fd_, chunk, sizeof chunk, MSG_DONTWAIT) : ::read(in_fd_, chunk, sizeof chunk);
    if (n > 0) {
      const std::string_view got(chunk, static_cast<std::size_t>(n));
      const bool guarded = zmodem_guard_.armed(now);
      std::string plain;  // what the telnet framing carried, for the guard to look at
      std::string& into = guarded ? plain : rx_;
      if (telnet_) {
        std::string replies;
        telnet_decoder_.feed(got, into, replies);
        // A reply may pass the capacity a little; a client that floods requests without
        // reading the answers gets no more of them.
        if (tx_.size() < 4 * LINK_TX_CAPACITY) tx_ += replies;
      } else {
        into.append(got);
      }
      if (guarded) zmodem_guard_.feed(plain, rx_, rx_pos_, now);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n == 0) {
      input_ended_ = true;  // the caller sends no more; what we send may still arrive (a half-close)
      return;
    }
    lose();  // EIO after a hang-up, ECONNRESET
    return;
  }
}

bool Link::carrier() {
  read_ahead();
  if (gone_ || input_ended_) return rx_pos_ < rx_.size();  // what came before the end is still read
  if (has_modem_lines_) {
    int bits = 0;
    if (ioctl(in_fd_, TIOCMGET, &bits) == 0 && !(bits & TIOCM_CD)) return false;
  }
  if (!tx_.empty() && stalled_since_ms_ >= 0 && clock_milliseconds() - stalled_since_ms_ > LINK_STALL_LIMIT_MS)
    return false;
  return true;
}

bool Link::input_waiting() {
  if (rx_pos_ < rx_.size()) return true;
  read_ahead();
  return rx_pos_ < rx_.size();
}

int Link::receive() {
  if (rx_pos_ == rx_.size()) read_ahead();
  if (rx_pos_ == rx_.size()) return -1;
  return static_cast<uint8_t>(rx_[rx_pos_++]);
}

void Link::unread(std::string_view bytes) {
  rx_ = std::string(bytes) + rx_.substr(rx_pos_);
  rx_pos_ = 0;
}

int Link::peek() {
  if (rx_pos_ == rx_.size()) read_ahead();
  if (rx_pos_ == rx_.size()) return -1;
  return static_cast<uint8_t>(rx_[rx_pos_]);
}

void Link::write_some() {
  if (tx_.empty() || gone_) return;
  ssize_t n;
  if (is_socket_) {
    n = send(out_fd_, tx_.data(), tx_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  } else if (write_fd_ >= 0) {
    n = ::write(write_fd_, tx_.data(), tx_.size());
  } else {
    pollfd p{out_fd_, POLLOUT, 0};
    const int ready = poll(&p, 1, 0);
    if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return lose();  // hung up
    // A pipe or terminal that polls writable takes a small piece without blocking.
    n = ready > 0 ? ::write(out_fd_, tx_.data(), std::min<std::size_t>(tx_.size(), 512)) : (errno = EAGAIN, -1);
  }
  if (n > 0) {
    tx_.erase(0, static_cast<std::size_t>(n));
    stalled_since_ms_ = -1;
  } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
    if (stalled_since_ms_ < 0) stalled_since_ms_ = clock_milliseconds();
  } else {
    lose();  // EPIPE, ECONNRESET, EIO
  }
}

bool Link::transmit(uint8_t byte) {
  if (gone_) return true;  // nobody to send to: the carrier check ends the call
  const std::size_t need = (telnet_ && byte == TELNET_IAC) ? 2 : 1;
  if (tx_.size() + need > LINK_TX_CAPACITY) write_some();
  if (tx_.size() + need > LINK_TX_CAPACITY) return false;
  tx_ += static_cast<char>(byte);
  if (need == 2) tx_ += static_cast<char>(byte);
  return true;
}

std::size_t Link::transmit_block(std::string_view bytes) {
  if (gone_) return bytes.size();
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    // Up to the next IAC, which telnet doubles, as one piece.
    const std::size_t iac = telnet_ ? bytes.find(static_cast<char>(TELNET_IAC), taken) : std::string_view::npos;
    const std::size_t end = iac == std::string_view::npos ? bytes.size() : iac;
    if (end == taken) {
      if (!transmit(TELNET_IAC)) return taken;
      ++taken;
      continue;
    }
    if (tx_.size() + (end - taken) > LINK_TX_CAPACITY) write_some();
    const std::size_t n = std::min(end - taken, LINK_TX_CAPACITY - std::min(tx_.size(), LINK_TX_CAPACITY));
    tx_.append(bytes.data() + taken, n);
    taken += n;
    if (taken < end) return taken;
  }
  return taken;
}

bool Link::flush() {
  while (!tx_.empty() && !gone_) {
    const std::size_t before = tx_.size();
    write_some();
    if (tx_.size() == before) return false;
  }
  return output_empty();
}

bool Link::output_empty() {
  if (gone_) return true;
  if (!tx_.empty()) return false;
  int queued = 0;
  return !(is_tty_ && ioctl(out_fd_, TIOCOUTQ, &queued) == 0 && queued > 0);
}

void Link::purge_input() {
  look_again();  // everything that has arrived goes, up to this moment
  read_ahead();
  rx_.clear();
  rx_pos_ = 0;
  if (is_tty_) tcflush(in_fd_, TCIFLUSH);
}

void Link::lower_dtr() {
  if (!has_modem_lines_) return;
  int bits = TIOCM_DTR;
  ioctl(in_fd_, TIOCMBIC, &bits);
}

bool Link::terminal_window(int& cols, int& rows) const {
  struct winsize ws{};
  if (out_fd_ < 0 || !isatty(out_fd_) || ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
    return false;
  cols = ws.ws_col;
  rows = ws.ws_row;
  return true;
}
