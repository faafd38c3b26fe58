// The upload: rz run beside the call in a private folder, the caller's bytes relayed to it, and
// what it received judged and put in.
#include "shell/upload.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/call.h"
#include "comm/caller_line.h"
#include "comm/carrier.h"
#include "comm/output.h"
#include "comm/watchdog.h"
#include "edit/input_line.h"
#include "edit/typed_text.h"
#include "files/load.h"
#include "platform/clock.h"
#include "platform/private_folder.h"

UploadVerdict upload_verdict(const UploadResult& result) {
  if (result.over_limit || result.bytes > UPLOAD_MAX) return UploadVerdict::OVER_LIMIT;
  if (!result.finished || !WIFEXITED(result.status) || WEXITSTATUS(result.status) != 0 || !result.received)
    return UploadVerdict::INCOMPLETE;
  if (!result.text || result.text->size() > UPLOAD_MAX) return UploadVerdict::UNREADABLE;
  if (!looks_like_text(*result.text)) return UploadVerdict::NOT_TEXT;
  return UploadVerdict::TAKEN;
}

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

// rz as a child: started in the folder (reached by its descriptor), fed and read through two
// pipes, and ended with the relay however that ends (killed if it still runs, then reaped).
class RzProcess {
 public:
  bool start(const std::string& rz, int folder_fd) {
    int to[2], from[2];
    if (pipe2(to, O_CLOEXEC) != 0) return false;
    if (pipe2(from, O_CLOEXEC) != 0) {
      close(to[0]);
      close(to[1]);
      return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to[0], 0);
      dup2(from[1], 1);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 2);
      if (fchdir(folder_fd) != 0) _exit(127);  // the folder itself, whatever its name leads to now
      execl(rz.c_str(), "rz", "--binary", "--restricted", "--overwrite", "--quiet", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to[0]);
    close(from[1]);
    input_ = to[1];
    output_ = from[0];
    if (pid_ < 0) return false;
    fcntl(output_, F_SETFL, O_NONBLOCK);
    return true;
  }
  ~RzProcess() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
    }
  }
  int input() const { return input_; }
  int output() const { return output_; }
  // Whether rz has ended by itself (its status kept).
  bool ended() {
    if (!ended_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }
  int status() const { return status_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1;
  bool ended_ = false;
  int status_ = -1;
};

// rz's bytes to the caller; a caller who stops reading is still held to his time, and to the
// line's stall limit through the carrier check. Whether any came.
bool relay_from_rz(int output) {
  char buf[8192];
  bool moved = false;
  for (;;) {
    const ssize_t n = ::read(output, buf, sizeof buf);
    if (n <= 0) return moved;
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
}

// The caller's bytes to rz (the telnet framing already taken off by the line): false when rz
// takes no more.
bool relay_to_rz(int input, bool& moved) {
  std::string in;
  while (in.size() < 8192 && (line_input_buffered() || check_carrier())) in += static_cast<char>(line_receive());
  moved = !in.empty();
  return in.empty() || write_all(input, in.data(), in.size());
}

// The transfer, until rz ends by itself, the file passes the limit, rz takes no more, or a
// minute passes with nothing either way (given up).
void relay(RzProcess& rz, const PrivateFolder& folder, UploadResult& result) {
  int64_t last_byte = clock_milliseconds();
  for (;;) {
    bool moved = relay_from_rz(rz.output());
    bool fed = false;
    if (!relay_to_rz(rz.input(), fed)) return;
    moved = moved || fed;
    if (static_cast<std::size_t>(folder.files().bytes) > UPLOAD_MAX) {
      result.over_limit = true;
      return;
    }
    if (rz.ended()) {
      result.finished = true;
      result.status = rz.status();
      char buf[8192];  // what rz still had to say goes out
      for (ssize_t n; (n = ::read(rz.output(), buf, sizeof buf)) > 0;) line_write(std::string_view(buf, static_cast<std::size_t>(n)));
      return;
    }
    const int64_t now = clock_milliseconds();
    if (moved) last_byte = now;
    else if (now - last_byte > 60000) return;
    if (!moved) {
      pollfd p{rz.output(), POLLIN, 0};
      if (poll(&p, 1, 0) == 0) line_wait(WaitFor::INPUT, 10);
    }
    check_time_left();
  }
}

// What a sender told to stop still had on its way is no typing: it is dropped until the
// line has been quiet for half a second, for at most ten seconds. Read meanwhile, the sender
// is never left blocked on a full line, where it would not see that it was told to stop.
void drop_until_quiet() {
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
std::optional<PrivateFolder> upload_folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string why;
  auto folder = PrivateFolder::make(tmp && *tmp ? tmp : "/tmp", "scrivo-upload-", why);
  if (!folder) print_fmt("\nNo upload here: no private folder for it (%s).\n", why.c_str());
  return folder;
}

// The text received, put in as the caller could have typed it in this call.
void put_in_upload(const std::string& bytes) {
  const TypedText typed = as_typed(bytes, call_typing_rules());
  if (!append_text(typed.text, "Upload")) {
    send_text("\nThe upload could not be read.\n");
    return;
  }
  if (typed.dropped == 1) send_text("\n1 character that is not text was left out.\n");
  else if (typed.dropped > 1) print_fmt("\n%zu characters that are not text were left out.\n", typed.dropped);
}

}  // namespace

void upload_message() {
  const std::string rz_path = find_rz();
  if (rz_path.empty()) {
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
  UploadResult result;
  {
    RzProcess rz;
    if (!rz.start(rz_path, folder->fd())) {
      send_text("\nNo upload: the transfer could not be started.\n");
      return;
    }
    relay(rz, *folder, result);
  }
  const PrivateFolder::Files got = folder->files();
  result.received = !got.one.empty();
  result.bytes = static_cast<std::size_t>(got.bytes);
  if (result.over_limit || upload_verdict(result) == UploadVerdict::INCOMPLETE) {
    // However it ended (given up here, or rz refusing a name), the sender may still be
    // sending: it is told to stop, what it had on its way is dropped, and whatever it sends
    // later (lrzsz's sz sends a refused file's frame again 5 s on, and its cancel a minute
    // after that) is taken out of the caller's bytes: never a key, never text.
    line_write(std::string(8, '\x18') + std::string(10, '\b'));
    drain_line();
    drop_until_quiet();
    line_guard_against_zmodem();
  }
  drain_line();
  line_purge_input();  // what the terminal sends after the transfer is no typing
  call.last_activity = check_time_left();
  if (result.received && !result.over_limit) result.text = folder->read(got.one, UPLOAD_MAX + 1);
  folder->empty();
  switch (upload_verdict(result)) {
    case UploadVerdict::OVER_LIMIT: send_text("\nThe file is over 1 MB: it was not taken.\n"); return;
    case UploadVerdict::INCOMPLETE: send_text("\nThe upload did not complete: the text is as it was.\n"); return;
    case UploadVerdict::UNREADABLE: send_text("\nThe upload could not be read.\n"); return;
    case UploadVerdict::NOT_TEXT: send_text("\nThe file is not text: it was not taken.\n"); return;
    case UploadVerdict::TAKEN: put_in_upload(*result.text); return;
  }
}
