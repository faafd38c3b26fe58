/*
 * Runs the editor inside the test process and plays its surroundings: a simulated clock, a
 * captured console and a caller at the far end of a socketpair. Session::run installs a wait hook
 * and then calls scrivo_main directly, so the script moves on only when the program waits. Rig
 * sets up the same surroundings without a script, for tests that call routines themselves. Clock
 * source, wait hook, console and SCRIVO_COM1 belong to the whole process, so both clear them at
 * the end and must not be live together.
 */
#include "support/session.h"

#include "text/columns.h"
#include "text/cp437.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "console/ansi.h"
#include "console/screen.h"
#include "platform/console_device.h"
#include "platform/wait.h"
#include "shell/startup.h"

// No test keeps drafts in the home folder: a test that wants them names a folder of its own.
static const bool drafts_off_by_default = (setenv("SCRIVO_DRAFTS", "none", 1), true);

void fresh_program(std::string* local) {
  set_console_device(make_capture_console(local));
  reset_program_state();
}

int run_scrivo(const std::vector<std::string>& args) {
  std::vector<std::string> owned;
  owned.push_back("scrivo");
  owned.insert(owned.end(), args.begin(), args.end());
  // The pointers lead into the strings of owned, which must be complete by now: growing it later
  // could move them. The closing null is not counted in argc.
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  return scrivo_main(static_cast<int>(owned.size()), argv.data());
}

std::string screen_row(int r) {
  std::string row;
  for (int c = 0; c < screen.screen_cols; ++c) {
    const uint32_t ch = cell_at(c, r).ch;
    // A wide character fills two cells; skipping the second keeps it once in the row, so later
    // string positions no longer equal screen columns.
    if (ch == CELL_WIDE_TAIL) continue;
    const uint8_t b = ch < 0x80 ? static_cast<uint8_t>(ch) : cp437_from_code_point(ch);
    row += static_cast<char>(b ? b : '?');
  }
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

std::string screen_row_text(int r) {
  std::string row;
  for (int c = 0; c < screen.screen_cols; ++c)
    if (cell_at(c, r).ch != CELL_WIDE_TAIL) append_utf8(row, cell_at(c, r).ch);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

std::string strip_ansi(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      // Stops on the sequence's final letter, which the loop's ++i then passes: ESC [31mHi gives
      // Hi. An unfinished sequence drops the rest of the string.
      i += 2;
      while (i < s.size() && !std::strchr("HFABCDnsuJKmp", s[i])) ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

namespace {

// Takes what is there without blocking; an empty socket, a closed one and an error all just end
// it.
void drain_peer(int fd, std::string& into) {
  if (fd < 0) return;
  char buf[65536];
  for (;;) {
    const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) return;
    into.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

// Good for one run per Session: the steps are used up in place, and waits and the captured output
// add to what they hold.
int Session::run() {
  SimClock clock;
  set_clock_source(&clock);
  std::string keys;
  bool keys_ended = false;
  if (no_console) set_console_device(make_null_console());
  else set_console_device(make_capture_console(&local, &keys, &keys_ended));
  reset_program_state();

  int fds[2] = {-1, -1};
  if (remote) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) throw std::runtime_error("socketpair");
    if (stalled_reader) {
      const int small = 4096;
      setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
      setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    // The program finds its end of the pair through this variable, for example telnet:fd:7. Both
    // ends are closed here, after the program has returned.
    const std::string value = std::string(telnet ? "telnet:" : "") + "fd:" + std::to_string(fds[0]);
    setenv("SCRIVO_COM1", value.c_str(), 1);
  }
  const int peer = fds[1];
  std::size_t next = 0;
  bool peer_closed = false;
  bool never_ended = false;

  set_wait_hook([&](WaitFor what, int max_ms) {
    if (++waits > 2000000) {  // the program catches whatever is thrown; the flag tells us after
      never_ended = true;
      throw std::runtime_error("the session never ended");
    }
    if (stalled_reader && what == WaitFor::OUTPUT) {  // nothing is taken; time goes by
      // Time moves by at least 1 ms even for a zero wait, so a timeout on blocked output can be
      // reached.
      clock.ms += std::max(max_ms, 1);
      return;
    }
    drain_peer(peer, to_caller);
    if (what == WaitFor::OUTPUT) {  // the caller takes everything at once
      clock.ms += 1;
      return;
    }
    if (next == script.size()) {
      // The hang-up (or the keyboard's end) is itself what wakes the wait; after it, time
      // passes while nothing else can happen.
      const bool news = (remote && !peer_closed) || !keys_ended;
      // Only the caller's sending half is shut: the program reads end of file, while what it still
      // writes can be drained.
      if (remote && !peer_closed) shutdown(peer, SHUT_WR), peer_closed = true, hangup_ms = clock.ms;
      keys_ended = true;
      if (!news) clock.ms += max_ms;
      return;
    }
    Step& step = script[next];
    switch (step.kind) {
      case Step::CALLER: {
        // What the line does not take now goes at the next wait (a flood must not block us).
        const ssize_t n = send(peer, step.bytes.data(), step.bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        // After a partial send the rest stays in the step: of 10 bytes with 4 taken, 6 go at later
        // waits.
        if (n > 0) step.bytes.erase(0, static_cast<std::size_t>(n));
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ++next;  // the program hung up first
        if (step.bytes.empty()) ++next;
        clock.ms += (n <= 0) ? std::max(max_ms, 1) : 0;
        break;
      }
      case Step::LOCAL:
        keys += step.bytes;
        ++next;
        break;
      case Step::WAIT_MS: {
        // A step can span several waits: 600 ms against waits of 250 passes 250, 250 and 100,
        // never overshooting the step.
        const int64_t used = std::min<int64_t>(std::max(max_ms, 1), step.ms);
        clock.ms += used;
        step.ms -= used;
        if (step.ms == 0) ++next;
        break;
      }
      case Step::HANGUP:
        shutdown(peer, SHUT_WR);
        peer_closed = true;
        hangup_ms = clock.ms;
        ++next;
        break;
      case Step::OUT_OF_MEMORY:
        // Counted before the throw, or the same step would throw again at the next wait.
        ++next;
        throw std::bad_alloc();
      case Step::LOOK:
        ++next;
        step.look();
        break;
    }
  });

  exit_code = run_scrivo(args);
  end_ms = clock.ms;
  // Collects what was written after the last wait, so it must come before the sockets close.
  drain_peer(peer, to_caller);
  // The hook, clock and console refer to locals of this function and must be detached before it
  // returns.
  set_wait_hook(nullptr);
  set_clock_source(nullptr);
  set_console_device(make_null_console());
  if (remote) {
    close(fds[0]);
    close(fds[1]);
    unsetenv("SCRIVO_COM1");
  }
  // Thrown only after the cleanup, so the next test does not inherit this one's hook or link.
  if (never_ended) throw std::runtime_error("the session never ended");
  return exit_code;
}

#include "comm/caller_line.h"
#include "shell/settings.h"

Rig::Rig(bool remote, uint16_t baud) {
  set_clock_source(&clock);
  set_console_device(make_capture_console(&local, &keys, &keys_ended));
  reset_program_state();
  video_init(1, 0);
  call.settings.end_time = clock.seconds() + 1800;
  // With no script, each wait just passes time, at least 1 ms. Once a wait finds no keys left,
  // keys_ended stays set.
  set_wait_hook([this](WaitFor, int max_ms) {
    if (keys.empty()) keys_ended = true;
    clock.ms += std::max(max_ms, 1);
  });
  if (remote) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) throw std::runtime_error("socketpair");
    link_fd = fds[0];
    peer = fds[1];
    setenv("SCRIVO_COM1", ("fd:" + std::to_string(link_fd)).c_str(), 1);
    call.settings.baud = baud;
    // Comes last, when the descriptor is named in SCRIVO_COM1 and the baud is set.
    line_open();
  }
}

Rig::~Rig() {
  // Done while link_fd is still open; the descriptors are closed further down.
  reset_line();
  set_wait_hook(nullptr);
  set_clock_source(nullptr);
  set_console_device(make_null_console());
  if (peer >= 0) {
    close(peer);
    close(link_fd);
    unsetenv("SCRIVO_COM1");
  }
}

std::string Rig::caller_bytes() {
  // Reading empties the socket, so a second call returns only what arrived since the first.
  std::string got;
  drain_peer(peer, got);
  return got;
}

#include "buffer/line_buffer.h"

std::string buffer_text_lines() {
  std::string s;
  for (LineNode* p = call.buffer.head; p; p = p->next) s += std::string(p->text) + "\n";
  return s;
}

int occurrences(const std::string& hay, const std::string& needle) {
  int n = 0;
  // Moves on by one character, so overlapping matches count: aa occurs twice in aaa.
  for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

Session remote_session(std::vector<std::string> args, std::vector<Step> script) {
  Session s;
  s.remote = true;
  s.args = std::move(args);
  s.script = std::move(script);
  return s;
}
