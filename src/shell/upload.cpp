// The upload: rz run beside the call, the caller's bytes relayed to it.
#include "shell/upload.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "base/call.h"
#include "base/scope_exit.h"
#include "comm/caller_line.h"
#include "comm/carrier.h"
#include "comm/output.h"
#include "comm/watchdog.h"
#include "edit/input_line.h"
#include "files/load.h"
#include "platform/clock.h"
#include "edit/typed_text.h"
#include "platform/private_folder.h"

namespace {

// rz along PATH, or empty.
std::string find_rz() {
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/rz";
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Everything to rz's input, while the caller's line lasts.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// What a sender told to stop still had on its way is no typing: it is dropped until the
// line has been quiet for half a second, for at most ten seconds. Read meanwhile, the sender
// is never left blocked on a full line, where it would not see that it was told to stop.
static void drop_until_quiet() {
  const int64_t until = clock_milliseconds() + 10000;
  int64_t quiet_since = clock_milliseconds();
  while (clock_milliseconds() - quiet_since < 500 && clock_milliseconds() < until) {
    if (line_input_buffered() || check_carrier()) {
      line_purge_input();
      quiet_since = clock_milliseconds();
    } else {
      line_wait(WaitFor::INPUT, 100);
    }
  }
}

// The folder rz writes in: a private one in TMPDIR (or /tmp), used only through its descriptor.
static std::optional<PrivateFolder> upload_folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string why;
  auto folder = PrivateFolder::make(tmp && *tmp ? tmp : "/tmp", "scrivo-upload-", why);
  if (!folder) print_fmt("\nNo upload here: no private folder for it (%s).\n", why.c_str());
  return folder;
}

void upload_message() {
  const std::string rz = find_rz();
  if (rz.empty()) {
    send_text("\nNo upload here: the receiving program (rz, from lrzsz) is not installed.\n");
    return;
  }
  if (call.settings.baud == 0) {
    send_text("\nAn upload needs a caller's line.\n");
    return;
  }
  const std::optional<PrivateFolder> folder = upload_folder();  // nothing of it stays, however it ends
  if (!folder) return;
  send_text("\nSend your message by ZMODEM now (Ctrl-X five times cancels)...\n");
  drain_line();
  int to_rz[2], from_rz[2];
  if (pipe2(to_rz, O_CLOEXEC) != 0 || pipe2(from_rz, O_CLOEXEC) != 0) {
    send_text("\nNo upload: the transfer could not be started.\n");
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(to_rz[0], 0);
    dup2(from_rz[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    if (fchdir(folder->fd()) != 0) _exit(127);  // the folder itself, whatever its name leads to now
    execl(rz.c_str(), "rz", "--binary", "--restricted", "--overwrite", "--quiet", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(to_rz[0]);
  close(from_rz[1]);
  int status = -1;
  bool over = false;
  bool finished = false;  // rz ended by itself
  {
    const ScopeExit stop([&] {  // rz ends with the relay, whatever ends it
      close(to_rz[1]);
      close(from_rz[0]);
      if (pid > 0 && status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
    });
    if (pid < 0) {
      send_text("\nNo upload: the transfer could not be started.\n");
      return;
    }
    fcntl(from_rz[0], F_SETFL, O_NONBLOCK);
    int64_t last_byte = clock_milliseconds();
    char buf[8192];
    for (;;) {
      bool moved = false;
      // rz's bytes to the caller; a caller who stops reading is still held to his time, and
      // to the line's stall limit through the carrier check.
      for (;;) {
        const ssize_t n = ::read(from_rz[0], buf, sizeof buf);
        if (n <= 0) break;
        std::string_view rest(buf, static_cast<std::size_t>(n));
        while (!rest.empty()) {
          rest.remove_prefix(line_write(rest));
          if (!rest.empty()) {
            check_carrier();
            check_time_left();
            line_wait(WaitFor::OUTPUT, 100);
          }
        }
        moved = true;
      }
      // The caller's bytes to rz (the telnet framing already taken off by the line).
      std::string in;
      while (in.size() < sizeof buf && (line_input_buffered() || check_carrier())) in += static_cast<char>(line_receive());
      if (!in.empty()) {
        if (!write_all(to_rz[1], in.data(), in.size())) break;
        moved = true;
      }
      if (static_cast<std::size_t>(folder->files().bytes) > UPLOAD_MAX) {
        over = true;
        break;
      }
      int wstatus = 0;
      if (waitpid(pid, &wstatus, WNOHANG) == pid) {
        status = wstatus;
        finished = true;
        // What rz still had to say goes out.
        for (ssize_t n; (n = ::read(from_rz[0], buf, sizeof buf)) > 0;) line_write(std::string_view(buf, static_cast<std::size_t>(n)));
        break;
      }
      const int64_t now = clock_milliseconds();
      if (moved) last_byte = now;
      else if (now - last_byte > 60000) break;  // a minute with nothing either way: given up
      if (!moved) {
        pollfd p{from_rz[0], POLLIN, 0};
        if (poll(&p, 1, 0) == 0) line_wait(WaitFor::INPUT, 10);
      }
      check_time_left();
    }
  }
  const PrivateFolder::Files got = folder->files();
  const bool succeeded = finished && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !got.one.empty();
  if (!succeeded) {
    // However it ended (given up here, or rz refusing a name), the sender may still be
    // sending: it is told to stop, and nothing it still sends is taken for keys.
    line_write(std::string(8, '\x18') + std::string(10, '\b'));
    drain_line();
    drop_until_quiet();
  }
  drain_line();
  line_purge_input();  // what the terminal sends after the transfer is no typing
  call.last_activity = check_time_left();
  if (over || static_cast<std::size_t>(got.bytes) > UPLOAD_MAX) {
    send_text("\nThe file is over 1 MB: it was not taken.\n");
    return;
  }
  if (!succeeded) {
    send_text("\nThe upload did not complete: the text is as it was.\n");
    return;
  }
  const std::optional<std::string> bytes = folder->read(got.one, UPLOAD_MAX + 1);
  folder->empty();
  if (!bytes || bytes->size() > UPLOAD_MAX) {
    send_text("\nThe upload could not be read.\n");
    return;
  }
  if (!looks_like_text(*bytes)) {
    send_text("\nThe file is not text: it was not taken.\n");
    return;
  }
  // Only what the caller could have typed in this call goes in.
  const TypedText typed = as_typed(*bytes, call_typing_rules());
  if (!append_text(typed.text, "Upload")) {
    send_text("\nThe upload could not be read.\n");
    return;
  }
  if (typed.dropped == 1) send_text("\n1 character that is not text was left out.\n");
  else if (typed.dropped > 1) print_fmt("\n%zu characters that are not text were left out.\n", typed.dropped);
}
