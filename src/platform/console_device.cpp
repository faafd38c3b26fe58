// Console backends: terminal (raw mode, frames drawn from the grid), stream and none.
#include "platform/console_device.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/render.h"
#include "console/ansi.h"
#include "console/screen.h"
#include "platform/clock.h"
#include "platform/signals.h"
#include "platform/terminal_io.h"

namespace {

// Overrides nothing but the kind, so the base class defaults apply: drawing does nothing and
// read_keys returns -1, a keyboard that has ended.
class NullConsole final : public ConsoleDevice {
 public:
  ConsoleKind kind() const override { return ConsoleKind::NONE; }
};

// Output goes to the string sink_ when there is one, else through pending_ to out_fd_; keys come
// from the string keys_ when there is one, else from key_fd_. The strings and the keys_ended flag
// are borrowed and must outlive the console.
class StreamConsole final : public ConsoleDevice {
 public:
  StreamConsole(int out_fd, int key_fd, std::string* sink, std::string* keys, const bool* keys_ended)
      : out_fd_(out_fd), key_fd_(key_fd), sink_(sink), keys_(keys), keys_ended_(keys_ended) {}
  ConsoleKind kind() const override { return ConsoleKind::STREAM; }
  bool taps() const override { return true; }
  void tap(std::string_view bytes) override {
    if (sink_) {
      sink_->append(bytes);
      return;
    }
    pending_.append(bytes);
    // A long run of output is flushed once 8192 bytes have gathered; less than that waits for a
    // forced present.
    if (pending_.size() >= 8192) present(true);
  }
  void present(bool force) override {
    if (!force || pending_.empty()) return;
    // The first failed write sets failed_ for good. Later bytes are still cleared below, so
    // pending_ cannot grow behind a dead descriptor.
    if (!failed_) failed_ = !write_all(out_fd_, pending_.data(), pending_.size());
    pending_.clear();
  }
  void finish() override { present(true); }
  void descriptors(int& in, int& out) const override { in = key_fd_, out = out_fd_; }
  // Marking the output failed makes later presents discard their bytes instead of writing to the
  // caller's line. Nothing is closed, as the descriptors are not owned here.
  void let_go() override {
    pending_.clear();
    failed_ = true;
    key_fd_ = -1;
  }
  int key_fd() const override { return key_fd_; }
  int read_keys(char* buf, int max) override {
    if (!keys_) return read_ready(key_fd_, buf, max);
    // An empty string means -1 only once *keys_ended is set; until then it is 0, no key yet.
    if (keys_->empty()) return (keys_ended_ && *keys_ended_) ? -1 : 0;
    // With 10 bytes waiting and max 4, 4 are handed over and 6 stay at the front for the next
    // call.
    const int n = std::min(max, static_cast<int>(keys_->size()));
    keys_->copy(buf, static_cast<std::size_t>(n));
    keys_->erase(0, static_cast<std::size_t>(n));
    return n;
  }

 private:
  int out_fd_, key_fd_;
  std::string* sink_;
  std::string* keys_;
  const bool* keys_ended_;
  std::string pending_;
  bool failed_ = false;  // a closed log: the session goes on without it
};

// What a signal handler needs to give the terminal back.
struct EmergencyState {
  // Tells console_emergency_restore that the fields below are filled in and the terminal is still
  // ours to restore.
  volatile sig_atomic_t active = 0;
  int in_fd = -1, out_fd = -1;
  termios saved_in{}, saved_out{};
  bool out_is_separate = false;
};
// There is one record for the whole process, so only one terminal console may be in use at a time:
// a second would save the first one's raw settings as the normal ones.
EmergencyState emergency;

constexpr const char* RESTORE_SEQUENCE = TERMINAL_RESTORE_SEQUENCE;

// Holds the terminal in raw mode from construction until finish or let_go, whichever comes first;
// after that finished_ turns the other calls into no-ops.
class TerminalConsole final : public ConsoleDevice {
 public:
  TerminalConsole(int in_fd, int out_fd, bool owns) : in_fd_(in_fd), out_fd_(out_fd), owns_(owns) {
    utf8_ = locale_is_utf8();
    // The settings are saved before raw mode is set, and active is raised last, so a signal in
    // between never restores from a half-filled record.
    tcgetattr(in_fd_, &emergency.saved_in);
    emergency.in_fd = in_fd_;
    emergency.out_fd = out_fd_;
    emergency.out_is_separate = out_fd_ != in_fd_ && isatty(out_fd_) && tcgetattr(out_fd_, &emergency.saved_out) == 0;
    const termios raw = raw_terminal_settings(emergency.saved_in);  // Ctrl-C a byte for the break handler
    tcsetattr(in_fd_, TCSADRAIN, &raw);
    emergency.active = 1;
    // A static, so the exit hook is registered once however many terminal consoles are made.
    static const bool registered = std::atexit(console_emergency_restore) == 0;
    (void)registered;
  }
  ~TerminalConsole() override { finish(); }

  ConsoleKind kind() const override { return ConsoleKind::TERMINAL; }

  bool measure(int& cols, int& rows) override { return terminal_size(out_fd_, cols, rows); }

  void bell() override { pending_bell_ = true; }

  void present(bool force) override {
    if (finished_) return;
    // Asked before anything else is consumed: a frame drawn at 1000 ms makes an unforced one at
    // 1030 return here, with its bell still pending for the one at 1050.
    if (!throttle_.due(force, clock_milliseconds())) return;
    if (take_window_changed()) view_.forget();
    int cols = 80, rows = 25;
    if (!measure(cols, rows)) cols = 80, rows = 25;
    std::string out;
    ansi_catch_up();
    view_.draw(frame_of(screen), cols, rows, utf8_, pending_bell_, out);
    pending_bell_ = false;
    if (!out.empty()) write_all(out_fd_, out.data(), out.size());
  }

  void finish() override {
    if (finished_) return;
    // Must come before finished_ is set, since present returns at once afterwards.
    present(true);
    finished_ = true;
    std::string out = RESTORE_SEQUENCE;
    if (!view_.shown() || !view_.shown()->cursor_visible) out = "\r\n" + out;  // the shell's prompt off the last text
    write_all(out_fd_, out.data(), out.size());
    release();
  }

  // Gives -1 once finished, because owned descriptors are closed by then and their numbers may be
  // reused.
  void descriptors(int& in, int& out) const override {
    in = finished_ ? -1 : in_fd_;
    out = finished_ ? -1 : out_fd_;
  }
  // Setting finished_ also keeps the destructor's finish from sending a last frame or the restore
  // sequence.
  void let_go() override {
    if (finished_) return;
    finished_ = true;
    release();  // nothing is drawn: the terminal is the caller's
  }

  int key_fd() const override { return finished_ ? -1 : in_fd_; }
  int read_keys(char* buf, int max) override { return read_ready(key_fd(), buf, max); }

  bool run_shell(const char* program, const char* message, const std::function<bool()>& stop,
                 std::string* why) override {
    (void)why;
    if (finished_) return false;
    present(true);
    termios raw{};
    // The current raw settings are kept to be put back after the shell, which runs with the
    // settings saved at construction.
    tcgetattr(in_fd_, &raw);
    tcsetattr(in_fd_, TCSADRAIN, &emergency.saved_in);
    const std::string out = shell_intro(screen.screen_rows, message);
    write_all(out_fd_, out.data(), out.size());
    const bool ran = run_on_terminal(in_fd_, out_fd_, program, nullptr, stop);
    tcsetattr(in_fd_, TCSADRAIN, &raw);
    view_.forget();  // the shell drew over everything
    return ran;
  }

 private:
  // The terminal's own settings back, and descriptors of our own closed.
  void release() {
    // Cleared before the descriptors are closed, or a later signal could write to a number that
    // now belongs to something else.
    emergency.active = 0;
    tcsetattr(in_fd_, TCSADRAIN, &emergency.saved_in);
    if (emergency.out_is_separate) tcsetattr(out_fd_, TCSADRAIN, &emergency.saved_out);
    if (owns_) {
      close(in_fd_);
      // One device opened for both directions has the same number twice and is closed once.
      if (out_fd_ != in_fd_) close(out_fd_);
    }
  }

  int in_fd_, out_fd_;
  bool owns_;
  bool utf8_ = true;
  bool finished_ = false;
  bool pending_bell_ = false;
  PresentThrottle throttle_;
  TerminalView view_;
};

// Starts as a null console and is never left empty, so console_device can dereference it at any
// time.
std::unique_ptr<ConsoleDevice> current = std::make_unique<NullConsole>();

}  // namespace

void console_emergency_restore() {
  // Clearing the flag first makes the restore run once, even when the exit hook follows a signal
  // handler.
  if (!emergency.active) return;
  emergency.active = 0;
  (void)!write(emergency.out_fd, RESTORE_SEQUENCE, sizeof RESTORE_SEQUENCE - 1);
  // TCSANOW takes effect at once, where release waits for pending output to drain.
  tcsetattr(emergency.in_fd, TCSANOW, &emergency.saved_in);
  if (emergency.out_is_separate) tcsetattr(emergency.out_fd, TCSANOW, &emergency.saved_out);
}

std::unique_ptr<ConsoleDevice> make_null_console() { return std::make_unique<NullConsole>(); }
std::unique_ptr<ConsoleDevice> make_stream_console(int out_fd, int key_fd) {
  return std::make_unique<StreamConsole>(out_fd, key_fd, nullptr, nullptr, nullptr);
}
std::unique_ptr<ConsoleDevice> make_capture_console(std::string* sink, std::string* keys, const bool* keys_ended) {
  return std::make_unique<StreamConsole>(-1, -1, sink, keys, keys_ended);
}
std::unique_ptr<ConsoleDevice> make_terminal_console(int in_fd, int out_fd, bool owns) {
  // On null the descriptors stay open even when owns is set; closing them is then up to the
  // caller.
  if (!isatty(in_fd) || !isatty(out_fd)) return nullptr;
  return std::make_unique<TerminalConsole>(in_fd, out_fd, owns);
}

void set_console_device(std::unique_ptr<ConsoleDevice> device) {
  // The previous device is destroyed here, and a terminal console not yet finished restores its
  // terminal in its destructor.
  current = device ? std::move(device) : make_null_console();
  ScreenDisplay display;
  // The lambdas look up current on each call rather than holding the device, but taps, kind and
  // watched are asked only once, here.
  if (current->taps()) display.tap = [](std::string_view bytes) { current->tap(bytes); };
  display.bell = [] { current->bell(); };
  display.present = [](bool force) { current->present(force); };
  display.measure = [](int& cols, int& rows) { return current->measure(cols, rows); };
  display.shown = current->kind() != ConsoleKind::NONE;
  display.watched = current->watched();
  set_screen_display(display);
}
ConsoleDevice& console_device() { return *current; }
