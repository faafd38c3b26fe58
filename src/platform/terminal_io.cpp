// Terminal reads, writes, raw mode and the program run in the foreground.
#include "platform/terminal_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

int read_ready(int fd, char* buf, int max) {
  if (fd < 0) return -1;
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return 0;
  if (p.revents & POLLNVAL) return -1;
  const ssize_t n = read(fd, buf, static_cast<std::size_t>(max));
  if (n > 0) return static_cast<int>(n);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  return -1;
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 1000);
    } else {
      return false;
    }
  }
  return true;
}

bool terminal_size(int out_fd, int& cols, int& rows) {
  winsize ws{};
  if (ioctl(out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  cols = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

bool locale_is_utf8() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    return std::strstr(v, "UTF-8") || std::strstr(v, "utf-8") || std::strstr(v, "UTF8") || std::strstr(v, "utf8");
  }
  return true;  // no locale named: terminals of today speak UTF-8
}

termios raw_terminal_settings(const termios& cooked) {
  termios raw = cooked;
  raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);  // keys as bytes
  raw.c_oflag &= ~OPOST;
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;  // reads follow a poll, so they never block
  raw.c_cc[VTIME] = 0;
  return raw;
}

std::string terminal_safe_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += "\r\n";
    else if (static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) < 0x7F) out += c;
  }
  return out;
}

std::string shell_intro(int row, std::string_view message) {
  return std::string(TERMINAL_RESTORE_SEQUENCE) + "\x1b[" + std::to_string(row) + ";1H" + terminal_safe_text(message);
}

namespace {

// Waits for the program, asking stop meanwhile; a stop ends its process group.
void wait_for_program(pid_t pid, const std::function<bool()>& stop) {
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    if (stop && stop()) break;
    poll(nullptr, 0, 100);  // a signal cuts it short
  }
  kill(-pid, SIGHUP);
  kill(-pid, SIGCONT);
  for (int i = 0; i < 10; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    poll(nullptr, 0, 100);
  }
  kill(-pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool run_on_terminal(int in_fd, int out_fd, const char* program, const char* dir,
                     const std::function<bool()>& stop) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // a group of its own, which can be ended whole
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTOU, SIGTTIN, SIGPIPE, SIGHUP, SIGTERM, SIGWINCH})
      signal(sig, SIG_DFL);
    if (dir && *dir && chdir(dir) != 0) {
      // The folder is gone: the program starts where we are.
    }
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(out_fd, 2);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return false;
  setpgid(pid, pid);
  // On our controlling terminal the program must be the foreground group to read keys.
  const bool foreground = tcgetpgrp(in_fd) == getpgrp() && tcsetpgrp(in_fd, pid) == 0;
  wait_for_program(pid, stop);
  if (foreground) tcsetpgrp(in_fd, getpgrp());
  return true;
}
