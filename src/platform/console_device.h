// The SysOp's console, in place of the PC screen and keyboard: a terminal the grid is drawn
// on, a Unix socket a spy attaches to, a stream that gets every byte the ANSI interpreter is
// given, or none at all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

enum class ConsoleKind { TERMINAL, SOCKET, STREAM, NONE };

// How often a console draws the screen at most, whatever the caller sends: a paste is drawn
// 20 times a second, not once a byte. A forced present always draws.
class PresentThrottle {
 public:
  static constexpr int64_t PRESENT_MS = 50;
  // Whether to draw now (and from now on, the next one waits its turn).
  bool due(bool force, int64_t now_ms) {
    if (!force && now_ms - last_ms_ < PRESENT_MS) return false;
    last_ms_ = now_ms;
    return true;
  }

 private:
  int64_t last_ms_ = -PRESENT_MS * 20;
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  virtual ConsoleKind kind() const = 0;
  // The terminal's size; false when there is no terminal.
  virtual bool measure(int& cols, int& rows) { (void)cols, (void)rows; return false; }
  // Every byte given to the ANSI interpreter, before it is interpreted.
  virtual void tap(std::string_view bytes) { (void)bytes; }
  virtual bool taps() const { return false; }  // whether tap does anything
  virtual void bell() {}
  // Shows the grid (or sends what is buffered): at once when forced, else at most every
  // 50 ms. Forced before every wait and at the end.
  virtual void present(bool force) { (void)force; }
  // Whether anyone sees the grid now: a console socket with no spy is shown but unwatched
  // (it says so with set_screen_watched as spies come and go).
  virtual bool watched() const { return true; }
  // Whether keys could be read now without a wait first: a console socket has none to give
  // without a spy (one arriving is taken at the next wait, which tends the console).
  virtual bool keys_may_come() const { return true; }
  // The last screen, then the terminal's own settings back. Runs once, on every way out.
  virtual void finish() {}
  // The descriptor the SysOp's keys come from (for poll), or -1.
  virtual int key_fd() const { return -1; }
  // The key bytes that have arrived, without waiting: the count, 0 for none yet, -1 when the
  // keyboard has ended (or there is none).
  virtual int read_keys(char* buf, int max) { (void)buf, (void)max; return -1; }
  // Looks after the device's own descriptors after a wait woke up (a spy arriving, room for
  // a frame); never blocks.
  virtual void tend() {}
  // The descriptors it reads keys from and draws on, -1 for none.
  virtual void descriptors(int& in, int& out) const { in = out = -1; }
  // Lets go of its devices at once and draws nothing more (it turned out to be the caller's
  // line): a terminal's own settings back, nothing sent.
  virtual void let_go() {}
  // The call's node number, once start-up knows it (a console socket named after it); 0
  // when nothing numbered it.
  virtual void name_node(int node) { (void)node; }
  // Runs a shell on the console terminal with its normal settings, after writing message
  // there, and waits for it: program on this terminal, a spy's own shell on its terminal.
  // False (at once) when there is no terminal to run it on, with the reason in *why when the
  // SysOp should be told. While it runs, stop is asked about ten times a second (and at once
  // after a signal): when it says so, the shell's process group is ended and the call returns.
  virtual bool run_shell(const char* program, const char* message, const std::function<bool()>& stop,
                         std::string* why) {
    (void)program, (void)message, (void)stop, (void)why;
    return false;
  }
};

std::unique_ptr<ConsoleDevice> make_null_console();
// A stream console writing to out_fd (keys from key_fd, -1 for none).
std::unique_ptr<ConsoleDevice> make_stream_console(int out_fd, int key_fd);
// A stream console appending to a string, for in-process sessions; its keys are taken from
// the front of *keys, and once *keys is empty and *keys_ended is set the keyboard has ended.
std::unique_ptr<ConsoleDevice> make_capture_console(std::string* sink, std::string* keys = nullptr,
                                                    const bool* keys_ended = nullptr);
// A terminal console on the given descriptors, taken into raw mode; null when in_fd is not
// a terminal. owns: the descriptors are closed at the end.
std::unique_ptr<ConsoleDevice> make_terminal_console(int in_fd, int out_fd, bool owns);

void set_console_device(std::unique_ptr<ConsoleDevice> device);
ConsoleDevice& console_device();

inline bool console_measure(int& cols, int& rows) { return console_device().measure(cols, rows); }
inline void console_tap(std::string_view bytes) { console_device().tap(bytes); }
inline void console_bell() { console_device().bell(); }
inline void console_present(bool force) { console_device().present(force); }
inline void console_finish() { console_device().finish(); }

// Puts a terminal console's settings back, from a signal handler or at exit
// (async-signal-safe).
void console_emergency_restore();
