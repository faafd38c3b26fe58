// The console socket: the listener, the one spy, the connections still greeting, frames out
// and keys in.
#include "platform/socket_console.h"

#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/call.h"
#include "console/ansi.h"
#include "console/render.h"
#include "console/screen.h"
#include "platform/clock.h"
#include "platform/signals.h"
#include "platform/door_log.h"
#include "platform/private_path.h"
#include "platform/spy_protocol.h"
#include "platform/unix_socket.h"

namespace {

constexpr std::size_t KEYS_CAP = 4096;       // a key flood from the spy is cut, never queued without end
constexpr std::size_t GREETERS_MAX = 4;      // connections that have not said yet what they want
constexpr int64_t GREETING_MS = 10000;       // how long one may take to say it
constexpr int FINAL_FRAME_MS = 200;          // at the end, how long the last screen may take to go

// For a signal handler: the socket file to remove.
char emergency_path[sizeof(sockaddr_un::sun_path)] = {};
volatile sig_atomic_t emergency_armed = 0;

struct Greeter {
  int fd = -1;
  int64_t since_ms = 0;
  SpyReader reader;
};

class SocketConsole final : public ConsoleDevice {
 public:
  SocketConsole(const std::string& path, bool is_folder) : is_folder_(is_folder) {
    epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
    if (is_folder_) folder_ = path;
    else start_listening(path);
  }
  ~SocketConsole() override { finish(); }

  ConsoleKind kind() const override { return ConsoleKind::SOCKET; }
  void bell() override { bell_due_ = true; }
  bool watched() const override { return spy_ >= 0; }
  bool keys_may_come() const override { return spy_ >= 0 || !keys_.empty(); }

  void present(bool force) override {
    if (finished_ || spy_ < 0) return;
    if (!throttle_.due(force, clock_milliseconds())) return;
    if (screen.changes != sent_changes_ || bell_due_) frame_due_ = true;
    flush();
  }

  void finish() override {
    if (finished_) return;
    present(true);
    // The last screen ("Scrivo down...") goes to a spy that reads; one that does not is not
    // waited for long.
    const int64_t until = clock_milliseconds() + FINAL_FRAME_MS;
    while (spy_ >= 0 && !out_.empty()) {
      const int64_t left = until - clock_milliseconds();
      if (left <= 0) break;
      pollfd p{spy_, POLLOUT, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
      spy_full_ = false;
      flush();
    }
    finished_ = true;
    drop_spy();
    for (Greeter& g : greeters_) close(g.fd);
    greeters_.clear();
    if (listener_.fd >= 0) {
      emergency_armed = 0;
      remove_socket_file(path_, listener_);
      close(listener_.fd);
      listener_.fd = -1;
    }
    if (epoll_fd_ >= 0) close(epoll_fd_);
    epoll_fd_ = -1;
  }

  int key_fd() const override { return finished_ ? -1 : epoll_fd_; }

  int read_keys(char* buf, int max) override {
    tend();
    const int n = std::min(max, static_cast<int>(keys_.size()));
    keys_.copy(buf, static_cast<std::size_t>(n));
    keys_.erase(0, static_cast<std::size_t>(n));
    return n;  // never -1: a spy may attach at any time
  }

  void tend() override {
    if (finished_ || epoll_fd_ < 0) return;
    epoll_event events[8];
    int n;
    while ((n = epoll_wait(epoll_fd_, events, 8, 0)) > 0) {
      for (int i = 0; i < n; ++i) serve(events[i].data.fd, events[i].events);
      if (n < 8) break;
    }
    const int64_t now = clock_milliseconds();
    for (std::size_t i = greeters_.size(); i-- > 0;)
      if (now - greeters_[i].since_ms > GREETING_MS) drop_greeter(i);
    flush();
  }

  void name_node(int node) override {
    node_ = node;
    if (is_folder_ && listener_.fd < 0 && !finished_) {
      if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
        log_failure(folder_, std::strerror(errno));
        return;
      }
      // Another user's folder, or one others can write, could hold a socket of theirs that a
      // spy would take for this call: the call goes unwatched instead.
      if (const std::string why = why_not_private(folder_, PathKind::FOLDER, true); !why.empty()) {
        log_failure(folder_, why);
        return;
      }
      // Nothing numbered the node: a name of this call's own, never another call's.
      const std::string path = folder_ + "/" + console_socket_name(node, getpid());
      if (node <= 0) door_log("no node number for this call: its console socket is " + path);
      start_listening(path);
    }
  }

  bool run_shell(const char* program, const char* message, const std::function<bool()>& stop,
                 std::string* why) override {
    (void)program;  // a spy runs its own shell, never one named here
    if (finished_ || spy_ < 0) {
      if (why) *why = "No spy is attached to run a shell on";
      return false;
    }
    present(true);
    char cwd[PATH_MAX];
    std::string payload = message;
    payload += '\0';
    if (getcwd(cwd, sizeof cwd)) payload += cwd;
    append_spy_message(out_, SPY_SHELL, payload);
    shell_running_ = true;
    shell_why_.clear();
    bool stopping = false;
    int64_t give_up = INT64_MAX;
    while (shell_running_ && spy_ >= 0 && clock_milliseconds() < give_up) {
      if (!stopping && stop && stop()) {
        stopping = true;
        append_spy_message(out_, SPY_SHELL_STOP, "");
        give_up = clock_milliseconds() + 3000;  // the spy ends its shell within about a second
      }
      flush();
      pollfd p{epoll_fd_, POLLIN, 0};
      poll(&p, 1, 100);  // a signal cuts it short
      tend();
    }
    shell_running_ = false;
    sent_changes_ = ~screen.changes;  // the shell drew over the spy's screen: all of it again
    if (!shell_why_.empty()) {
      if (why) *why = shell_why_;
      return false;
    }
    return true;
  }

 private:
  void start_listening(const std::string& path) {
    std::string why;
    listener_ = listen_unix(path, why);
    if (listener_.fd < 0) {
      log_failure(path, why);
      return;
    }
    path_ = path;
    watch(listener_.fd, EPOLLIN);
    if (path.size() < sizeof emergency_path) {
      std::memcpy(emergency_path, path.c_str(), path.size() + 1);
      emergency_armed = 1;
      static const bool registered = std::atexit(socket_console_emergency_remove) == 0;
      (void)registered;
    }
  }

  // Standard error is a log file only sometimes: a BBS may hand the caller's socket there.
  static void log_failure(const std::string& path, const std::string& why) {
    door_log("no console socket at " + path + ": " + why);
  }

  void watch(int fd, uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev);
  }

  void serve(int fd, uint32_t events) {
    if (fd == listener_.fd) {
      accept_all();
    } else if (fd == spy_) {
      if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) read_spy();
      if (spy_ >= 0 && (events & EPOLLOUT)) {
        spy_full_ = false;
        flush();
      }
    } else {
      for (std::size_t i = 0; i < greeters_.size(); ++i)
        if (greeters_[i].fd == fd) {
          read_greeter(i);
          break;
        }
    }
  }

  NodeInfo info() const {
    NodeInfo i;
    i.node = node_;
    i.caller = call.settings.user_name.c_str();
    i.watched = spy_ >= 0;
    return i;
  }

  // Writes a short message to a connection that is not the spy; it fits in an empty socket
  // buffer, and one that does not take it is dropped anyway.
  static bool send_now(int fd, char type, const std::string& payload) {
    std::string msg;
    append_spy_message(msg, type, payload);
    return send(fd, msg.data(), msg.size(), MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(msg.size());
  }

  void accept_all() {
    for (;;) {
      const int fd = accept4(listener_.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;  // EAGAIN: all taken
      if (!peer_is_trusted(fd) || greeters_.size() >= GREETERS_MAX || !send_now(fd, SPY_INFO, encode_info(info()))) {
        close(fd);
        continue;
      }
      Greeter g;
      g.fd = fd;
      g.since_ms = clock_milliseconds();
      greeters_.push_back(std::move(g));
      watch(fd, EPOLLIN);
    }
  }

  void drop_greeter(std::size_t i) {
    close(greeters_[i].fd);  // closing takes it out of the epoll set as well
    greeters_.erase(greeters_.begin() + static_cast<std::ptrdiff_t>(i));
  }

  void read_greeter(std::size_t i) {
    char buf[512];
    const ssize_t n = recv(greeters_[i].fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      drop_greeter(i);  // a listing that has what it wanted, or a connection gone
      return;
    }
    if (n < 0) return;
    Greeter& g = greeters_[i];
    g.reader.feed(buf, static_cast<std::size_t>(n));
    char type;
    std::string payload;
    while (g.reader.next(type, payload)) {
      if (type != SPY_ATTACH) continue;
      if (spy_ >= 0) {
        send_now(g.fd, SPY_NOTICE, (node_ > 0 ? "Node " + std::to_string(node_) : std::string("This call")) +
                                       " already has a spy attached.");
        drop_greeter(i);
        return;
      }
      spy_ = g.fd;
      set_screen_watched(true);
      spy_reader_ = std::move(g.reader);
      greeters_.erase(greeters_.begin() + static_cast<std::ptrdiff_t>(i));
      interest_ = EPOLLIN;  // as it was watched while greeting
      out_.clear();
      frame_due_ = true;  // the whole screen at once
      return;
    }
    if (g.reader.broken()) drop_greeter(i);
  }

  void read_spy() {
    char buf[4096];
    for (;;) {
      const ssize_t n = recv(spy_, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
      if (n <= 0) {
        drop_spy();
        return;
      }
      spy_reader_.feed(buf, static_cast<std::size_t>(n));
      char type;
      std::string payload;
      while (spy_reader_.next(type, payload)) {
        if (type == SPY_KEYS) keys_.append(payload, 0, KEYS_CAP - std::min(KEYS_CAP, keys_.size()));
        if (type == SPY_SHELL_DONE && shell_running_) {
          shell_running_ = false;
          shell_why_ = payload;
        }
      }
      if (spy_reader_.broken()) {
        drop_spy();
        return;
      }
      if (static_cast<std::size_t>(n) < sizeof buf) break;
    }
  }

  void drop_spy() {
    if (spy_ < 0) return;
    close(spy_);
    spy_ = -1;
    set_screen_watched(false);
    spy_reader_ = SpyReader{};
    out_.clear();
    frame_due_ = false;
    spy_full_ = false;
    interest_ = 0;
  }

  // EPOLLOUT only while something waits to go: a spy with nothing due never wakes us.
  void update_interest() {
    if (spy_ < 0) return;
    const uint32_t want = EPOLLIN | (out_.empty() ? 0u : static_cast<uint32_t>(EPOLLOUT));
    if (want == interest_) return;
    epoll_event ev{};
    ev.events = want;
    ev.data.fd = spy_;
    epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, spy_, &ev);
    interest_ = want;
  }

  // Sends what the spy's socket takes now. Once the last message has gone, a frame that came
  // due meanwhile is made from the screen as it is then: the latest, and only one.
  void flush() {
    while (spy_ >= 0 && !spy_full_) {
      if (out_.empty()) {
        if (!frame_due_ || shell_running_) break;
        ansi_catch_up();  // what was written while nobody watched, in sight now
        append_spy_message(out_, SPY_FRAME, encode_frame(frame_of(screen), bell_due_));
        sent_changes_ = screen.changes;
        frame_due_ = bell_due_ = false;
        out_sent_ = 0;
      }
      const ssize_t n = send(spy_, out_.data() + out_sent_, out_.size() - out_sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EAGAIN) spy_full_ = true;  // no more tries until epoll says there is room
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
      if (n < 0) {
        drop_spy();  // killed in the middle of a frame, or gone
        return;
      }
      out_sent_ += static_cast<std::size_t>(n);
      if (out_sent_ == out_.size()) {
        out_.clear();
        out_sent_ = 0;
      }
    }
    update_interest();
  }

  bool is_folder_;
  std::string folder_, path_;
  ListeningSocket listener_;
  int epoll_fd_ = -1;
  int node_ = 0;
  bool finished_ = false;

  std::vector<Greeter> greeters_;
  int spy_ = -1;
  SpyReader spy_reader_;
  uint32_t interest_ = 0;
  std::string keys_;

  std::string out_;  // the message being sent, from out_sent_ on
  std::size_t out_sent_ = 0;
  bool spy_full_ = false;  // the spy's socket took nothing last time
  bool frame_due_ = false, bell_due_ = false;
  uint64_t sent_changes_ = 0;
  PresentThrottle throttle_;

  bool shell_running_ = false;
  std::string shell_why_;
};

}  // namespace

std::unique_ptr<ConsoleDevice> make_socket_console(const std::string& path, bool is_folder) {
  return std::make_unique<SocketConsole>(path, is_folder);
}

void socket_console_emergency_remove() {
  if (!emergency_armed) return;
  emergency_armed = 0;
  unlink(emergency_path);  // a stale socket left behind would be replaced anyway
}
