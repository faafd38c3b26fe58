// The spy: attach, draw, forward keys, detach; the listing of a folder's nodes; the shell.
#include "spy/spy.h"

#include <dirent.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/call.h"
#include "base/edit_keys.h"
#include "base/utf8.h"
#include "text/columns.h"
#include "console/render.h"
#include "platform/clock.h"
#include "platform/private_path.h"
#include "platform/spy_protocol.h"
#include "platform/terminal_io.h"
#include "platform/unix_socket.h"

namespace {

volatile sig_atomic_t window_changed = 0;
volatile sig_atomic_t asked_to_end = 0;

void on_winch(int) { window_changed = 1; }
void on_end(int) { asked_to_end = 1; }

void install_handlers() {
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_winch;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = on_end;
  sa.sa_flags = 0;  // a blocked poll wakes up
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGTTOU, SIG_IGN);  // taking the terminal back from the shell
}

void say(const std::string& text) { write_all(2, text.data(), text.size()); }

// Feeds the reader what the socket has now (a few reads at most, so that an editor sending
// without pause cannot keep us here), without waiting; false once the editor has closed it
// (the call is over).
bool take_arrived(int fd, SpyReader& reader) {
  char buf[16384];
  for (int reads = 0; reads < 16; ++reads) {
    const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
    if (n < 0) return true;
    reader.feed(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// The next whole message, waiting at most timeout_ms for it.
bool read_message(int fd, SpyReader& reader, char& type, std::string& payload, int timeout_ms) {
  const int64_t deadline = clock_milliseconds() + timeout_ms;
  while (!reader.next(type, payload)) {
    const int64_t left = deadline - clock_milliseconds();
    if (reader.broken() || left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
    if (!take_arrived(fd, reader)) return reader.next(type, payload);  // what came with the end
  }
  return true;
}

bool send_message(int fd, char type, std::string_view payload) {
  std::string msg;
  append_spy_message(msg, type, payload);
  return write_all(fd, msg.data(), msg.size());
}

// Who is on a node, asked without attaching.
bool ask_node(const std::string& path, NodeInfo& info) {
  std::string why;
  const int fd = connect_unix(path, 500, why);
  if (fd < 0) return false;
  SpyReader reader;
  char type = 0;
  std::string payload;
  const bool ok = read_message(fd, reader, type, payload, 1000) && type == SPY_INFO && decode_info(payload, info);
  close(fd);
  return ok;
}

// The caller's name (UTF-8) on the SysOp's terminal: its characters, or on a terminal that is
// not UTF-8 ASCII with "?" for the rest; a C1 control is "?" on either.
std::string shown_name(const std::string& name, bool utf8) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    uint32_t cp = 0;
    if (!next_utf8_char(name, i, cp) || (cp >= 0x80 && (!utf8 || cp <= 0x9F))) out += '?';
    else append_utf8(out, cp);
  }
  return out;
}

// Lists the live nodes of a folder and asks which to watch; empty when none is chosen.
std::string choose_node(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (!d) {
    say("scrivo: cannot read " + folder + ": " + std::strerror(errno) + "\n");
    return "";
  }
  struct Live {
    ConsoleSocketName name;
    NodeInfo info;
    std::string path;
  };
  std::vector<Live> live;
  while (const dirent* e = readdir(d)) {
    const ConsoleSocketName name = parse_console_socket_name(e->d_name);
    if (!name.console) continue;
    const std::string path = folder + "/" + e->d_name;
    NodeInfo info;
    if (ask_node(path, info)) live.push_back(Live{name, std::move(info), path});
  }
  closedir(d);
  std::sort(live.begin(), live.end(), [](const Live& a, const Live& b) { return a.name.number < b.name.number; });
  if (live.empty()) {
    say("No live nodes in " + folder + "\n");
    return "";
  }
  const bool utf8 = locale_is_utf8();
  std::string list = "Live nodes in " + folder + ":\n";
  for (const Live& node : live) {
    char line[64];
    std::snprintf(line, sizeof line, "  %s %-5d ", node.name.numbered ? "Node" : "Call", node.name.number);
    list += line + shown_name(node.info.caller, utf8) + (node.info.watched ? "  (a spy is attached)" : "") + "\n";
  }
  list += "Node to watch (Enter leaves): ";
  write_all(1, list.data(), list.size());
  char answer[32] = {};
  if (!std::fgets(answer, sizeof answer, stdin)) return "";
  const int wanted = std::atoi(answer);
  for (const Live& node : live)
    if (node.name.number == wanted && wanted > 0) return node.path;
  if (answer[0] != '\n' && answer[0] != '\0') say("No such node\n");
  return "";
}

// The SysOp's terminal: raw while attached, its own settings back for a shell and at the end.
class SpyTerminal {
 public:
  SpyTerminal() : is_tty_(isatty(0) && isatty(1) && tcgetattr(0, &cooked_) == 0), utf8_(locale_is_utf8()) {}
  ~SpyTerminal() { cooked(); }
  bool is_tty() const { return is_tty_; }
  void raw() {
    if (!is_tty_ || raw_) return;
    const termios r = raw_terminal_settings(cooked_);
    tcsetattr(0, TCSADRAIN, &r);
    raw_ = true;
  }
  void cooked() {
    if (!raw_) return;
    tcsetattr(0, TCSADRAIN, &cooked_);
    raw_ = false;
  }
  void size(int& cols, int& rows) const {
    if (!terminal_size(1, cols, rows)) cols = 80, rows = 25;
  }
  // Draws a frame as the terminal console does: fitted to the rows, only what changed.
  void draw(const Frame& frame, bool bell) {
    int cols, rows;
    size(cols, rows);
    std::string out;
    view_.draw(frame, cols, rows, utf8_, bell, out);
    if (!out.empty()) write_all(1, out.data(), out.size());
  }
  void forget_shown() { view_.forget(); }
  // The terminal's colours and cursor back, and a last word: where the editor left its cursor
  // when the call has ended (as its own terminal would show it), else below the screen.
  void leave(const std::string& text, bool at_cursor) {
    cooked();
    int cols, rows;
    size(cols, rows);
    std::string out = TERMINAL_RESTORE_SEQUENCE;
    const Frame* shown = view_.shown();
    if (at_cursor && shown && shown->cursor_visible)
      out += shown->cursor_col == 0 ? "" : "\r\n";
    else
      out += "\x1b[" + std::to_string(rows) + ";1H\r\n";
    out += text;
    write_all(1, out.data(), out.size());
  }

 private:
  termios cooked_{};
  bool is_tty_;
  bool utf8_;
  bool raw_ = false;
  TerminalView view_;
};

// Runs the SysOp's own shell for Alt-J, on this terminal, in the editor's folder. What the
// editor sends meanwhile is kept: the latest frame is drawn afterwards. True when the call
// went on; false when it ended meanwhile.
bool run_spy_shell(int fd, SpyTerminal& term, SpyReader& reader, const std::string& payload, Frame& latest,
                   ShellRequests& asked) {
  const std::size_t nul = payload.find('\0');
  const std::string message = payload.substr(0, nul);
  std::string folder = nul == std::string::npos ? "" : payload.substr(nul + 1);
  if (!asked.take(clock_milliseconds())) return send_message(fd, SPY_SHELL_DONE, "The spy did not ask for a shell");
  if (!term.is_tty()) return send_message(fd, SPY_SHELL_DONE, "The spy's terminal cannot run a shell");
  struct stat st;
  if (folder.empty() || folder[0] != '/' || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) folder.clear();
  term.cooked();
  int cols, rows;
  term.size(cols, rows);
  const std::string intro = shell_intro(rows, message);
  write_all(1, intro.data(), intro.size());
  const char* shell = std::getenv("SHELL");
  const std::string program = shell && *shell ? shell : "/bin/sh";
  bool call_over = false;
  const auto stop = [&] {
    if (!take_arrived(fd, reader)) call_over = true;
    char type;
    std::string body;
    bool stop_now = call_over || asked_to_end;
    while (reader.next(type, body)) {
      bool bell = false;
      if (type == SPY_SHELL_STOP) stop_now = true;
      if (type == SPY_FRAME) decode_frame(body, latest, bell);  // a bad one leaves latest as it was
    }
    return stop_now || reader.broken();
  };
  const bool ran = run_on_terminal(0, 1, program.c_str(), folder.c_str(), stop);
  term.raw();
  term.forget_shown();
  if (call_over) return false;
  send_message(fd, SPY_SHELL_DONE, ran ? "" : "The spy cannot start " + program);
  term.draw(latest, false);
  return true;
}

// Connected to a trusted console and attached: its descriptor, the node it describes and the
// whole screen it answered with; -1 (said why) when it is no console to watch.
int attach(const std::string& path, SpyReader& reader, NodeInfo& info, Frame& latest, bool& bell) {
  std::string why = why_not_trusted_socket(path);
  if (!why.empty()) {
    say("scrivo: will not watch " + path + ": " + why + "\n");
    return -1;
  }
  const int fd = connect_unix(path, 2000, why);
  if (fd < 0) {
    say("scrivo: cannot reach " + path + ": " + why + "\n");
    return -1;
  }
  if (!peer_is_trusted(fd)) {
    say("scrivo: will not watch " + path + ": the program listening there runs as another user\n");
    close(fd);
    return -1;
  }
  char type = 0;
  std::string payload;
  if (!read_message(fd, reader, type, payload, 2000) || type != SPY_INFO || !decode_info(payload, info)) {
    say("scrivo: " + path + " is not a Scrivo console\n");
    close(fd);
    return -1;
  }
  send_message(fd, SPY_ATTACH, "");
  // The answer is the whole screen, or a refusal (another spy is attached).
  if (!read_message(fd, reader, type, payload, 5000) || type != SPY_FRAME || !decode_frame(payload, latest, bell)) {
    say(type == SPY_NOTICE ? terminal_safe_text(payload) + "\n" : "scrivo: no answer from " + path + "\n");
    close(fd);
    return -1;
  }
  return fd;
}

// The node watched, as the SysOp knows it: its number, else what the socket's name says.
std::string node_label(const std::string& path, const NodeInfo& info) {
  const std::string socket_name(base_name(path));
  const ConsoleSocketName named = parse_console_socket_name(socket_name);
  return info.node > 0 ? "node " + std::to_string(info.node) : named.console ? named.label() : socket_name;
}

// One attached call watched: the messages drawn, the SysOp's keys sent, until he detaches or
// the call ends.
class Watch {
 public:
  Watch(int fd, SpyReader& reader, Frame& latest, std::string node)
      : fd_(fd), reader_(reader), latest_(latest), node_(std::move(node)), ending_("The call on " + node_ + " has ended.\r\n") {}

  int run(bool bell) {
    term_.raw();
    const std::string title = "\x1b]2;Scrivo " + node_ + " (Ctrl-] q detaches)\x07";
    if (term_.is_tty()) write_all(1, title.data(), title.size());
    term_.draw(latest_, bell);
    for (;;) {
      if (asked_to_end) {
        detach();
        break;
      }
      if (window_changed) {
        window_changed = 0;
        term_.forget_shown();
        term_.draw(latest_, false);
      }
      if (!take_messages()) break;
      pollfd fds[2] = {{fd_, POLLIN, 0}, {0, POLLIN, 0}};
      poll(fds, keys_open_ ? 2 : 1, -1);
      // What arrived with the end is shown at the top of the loop first: the last screen.
      if (fds[0].revents && !take_arrived(fd_, reader_)) call_over_ = true;
      if (keys_open_ && fds[1].revents && !take_keys()) break;
    }
    close(fd_);
    if (term_.is_tty()) term_.leave(ending_, !detached_);
    else write_all(1, ending_.data(), ending_.size());
    return status_;
  }

 private:
  void detach() {
    ending_ = "Detached from " + node_ + "; the call goes on.\r\n";
    detached_ = true;
  }

  // Whatever has arrived whole, before waiting again (one read may bring several messages);
  // of several frames only the last is drawn. False when the watch is over.
  bool take_messages() {
    bool call_goes_on = true, refused = false, redraw = false, ring = false;
    char type = 0;
    std::string payload;
    while (call_goes_on && !refused && reader_.next(type, payload)) {
      bool bell = false;
      if (type == SPY_FRAME && decode_frame(payload, latest_, bell)) {
        redraw = true;
        ring = ring || bell;
      } else if (type == SPY_NOTICE) {
        ending_ = terminal_safe_text(payload) + "\r\n";
        refused = true;
      } else if (type == SPY_SHELL) {
        if (redraw) term_.draw(latest_, ring);
        redraw = ring = false;
        call_goes_on = run_spy_shell(fd_, term_, reader_, payload, latest_, shells_asked_);
      }
    }
    if (redraw) term_.draw(latest_, ring);
    if (refused) status_ = 1;
    return !refused && call_goes_on && !call_over_ && !reader_.broken();
  }

  // The SysOp's keys to the call, but the detach key. False when he detached.
  bool take_keys() {
    char buf[512];
    const ssize_t n = read(0, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      keys_open_ = false;  // no more keys: the screen is still watched
      return true;
    }
    if (n < 0) return true;
    const std::string keys = detach_key_.pass(std::string_view(buf, static_cast<std::size_t>(n)));
    if (!keys.empty()) {
      shells_asked_.sent(keys, clock_milliseconds());
      send_message(fd_, SPY_KEYS, keys);
    }
    if (!detach_key_.detached()) return true;
    detach();
    return false;
  }

  const int fd_;
  SpyReader& reader_;
  Frame& latest_;
  const std::string node_;
  std::string ending_;
  SpyTerminal term_;
  DetachKey detach_key_;
  ShellRequests shells_asked_;
  bool keys_open_ = true;
  bool detached_ = false;
  bool call_over_ = false;
  int status_ = 0;
};

// Attached to one call until the SysOp detaches or the call ends.
int watch(const std::string& path) {
  SpyReader reader;
  NodeInfo info;
  Frame latest;
  bool bell = false;
  const int fd = attach(path, reader, info, latest, bell);
  if (fd < 0) return 1;
  return Watch(fd, reader, latest, node_label(path, info)).run(bell);
}

}  // namespace

std::string DetachKey::pass(std::string_view typed) {
  constexpr char PREFIX = 0x1D;  // Ctrl-]
  std::string keys;
  for (const char b : typed) {
    if (detached_) break;
    if (after_prefix_) {
      after_prefix_ = false;
      if (b == 'q' || b == 'Q') detached_ = true;
      else if (b == PREFIX) keys += PREFIX;
      else keys += {PREFIX, b};
    } else if (b == PREFIX) {
      after_prefix_ = true;
    } else {
      keys += b;
    }
  }
  return keys;
}

void ShellRequests::sent(std::string_view keys, int64_t now_ms) {
  std::vector<DosKey> decoded;
  for (const char b : keys) decoder_.feed(static_cast<uint8_t>(b), now_ms, decoded);
  for (const DosKey& key : decoded)
    if (key == DosKey{0, SCAN_ALT_J}) asked_at_.push_back(now_ms);
}

bool ShellRequests::take(int64_t now_ms) {
  std::erase_if(asked_at_, [&](int64_t at) { return now_ms - at > SHELL_ASKED_MS; });
  if (asked_at_.empty()) return false;
  asked_at_.erase(asked_at_.begin());
  return true;
}

// The folder, as it really is (the links on its way followed), is ours or root's and no one
// else's to write; otherwise why not.
static std::string why_not_trusted_folder(const std::string& folder) {
  char real[PATH_MAX];
  if (!realpath(folder.c_str(), real)) return folder + ": " + std::strerror(errno);
  return why_not_private(real, PathKind::FOLDER, true);
}

std::string why_not_trusted_socket(const std::string& path) {
  const std::string folder(folder_part(path));
  std::string why = why_not_trusted_folder(folder.empty() ? "." : folder);
  if (why.empty()) why = why_not_private(path, PathKind::SOCKET, true);
  return why;
}

int spy_main(int argc, char** argv) {
  if (argc != 3) {
    say("Usage: scrivo --spy SOCKET|FOLDER\n");
    return 1;
  }
  install_handlers();
  std::string path = argv[2];
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    say("scrivo: cannot watch " + path + ": " + std::strerror(errno) + "\n");
    return 1;
  }
  if (S_ISDIR(st.st_mode)) {
    if (const std::string why = why_not_trusted_folder(path); !why.empty()) {
      say("scrivo: will not watch " + path + ": " + why + "\n");
      return 1;
    }
    path = choose_node(path);
    if (path.empty()) return 1;
  }
  return watch(path);
}
