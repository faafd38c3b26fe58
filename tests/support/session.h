// Whole calls run in-process through the real code: the caller on a socketpair (the real
// link code reads and writes it), the SysOp's keys scripted, the clock simulated. Each time
// the program would block, the next step of the script happens instead: bytes from the
// caller, keys at the console, or time passing. When the script runs out the caller hangs
// up (remote) or the keyboard ends (local).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"

struct Step {
  enum Kind { CALLER, LOCAL, WAIT_MS, HANGUP, OUT_OF_MEMORY, LOOK } kind;
  std::string bytes;
  int64_t ms = 0;
  std::function<void()> look = nullptr;  // LOOK: runs at that wait, to see the program's state mid-call
};
inline Step caller(std::string bytes) { return Step{Step::CALLER, std::move(bytes)}; }
inline Step local_keys(std::string bytes) { return Step{Step::LOCAL, std::move(bytes)}; }
inline Step wait_seconds(int64_t s) { return Step{Step::WAIT_MS, "", s * 1000}; }
inline Step wait_ms(int64_t ms) { return Step{Step::WAIT_MS, "", ms}; }
inline Step hangup() { return Step{Step::HANGUP, ""}; }
// The wait throws std::bad_alloc, as an allocation anywhere in the call could.
inline Step out_of_memory() { return Step{Step::OUT_OF_MEMORY, ""}; }
inline Step look(std::function<void()> f) { return Step{Step::LOOK, "", 0, std::move(f)}; }

class SimClock final : public ClockSource {
 public:
  static constexpr int64_t START = 1800000000;  // a Friday in January 2027
  int64_t ms = 0;
  int64_t seconds() override { return START + ms / 1000; }
  int64_t milliseconds() override { return ms; }
};

struct Session {
  std::vector<std::string> args;  // after the program name
  bool remote = false;            // a link on a socketpair (give -B in args too)
  bool telnet = false;
  bool stalled_reader = false;    // the caller never reads: output backs up on the line
  bool no_console = false;        // no local screen at all (console none): `local` stays empty, no keys
  std::vector<Step> script;

  std::string to_caller;  // every byte the caller received
  std::string local;      // every byte given to the local screen
  int exit_code = -1;
  int waits = 0;
  int64_t hangup_ms = -1;  // simulated time when the caller hung up
  int64_t end_ms = -1;     // simulated time when the call ended

  int run();
};

// A remote call (a link on a socketpair) with these arguments and this script.
Session remote_session(std::vector<std::string> args, std::vector<Step> script);

// Resets every record and installs a capture console writing into *local (no keys).
void fresh_program(std::string* local);
// Runs scrivo_main with the given arguments (argv[0] is supplied).
int run_scrivo(const std::vector<std::string>& args);
// Row r of the grid as text (CP437 bytes, trailing spaces removed).
// A row of the local screen in its code page 437 form ("?" for a character the code page
// lacks), trailing blanks dropped; screen_row_text: as UTF-8.
std::string screen_row(int r);
std::string screen_row_text(int r);
// The local screen bytes with every ESC sequence the interpreter knows removed.
std::string strip_ansi(const std::string& s);

// A program state for calling the output and input routines directly: simulated clock,
// captured local screen with scripted keys, and (remote) a link on a socketpair taken up
// through the driver. When the keys run out the keyboard ends.
struct Rig {
  explicit Rig(bool remote = false, uint16_t baud = 38400);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;
  // What the caller has received so far.
  std::string caller_bytes();

  SimClock clock;
  std::string local, keys;
  bool keys_ended = false;
  int peer = -1, link_fd = -1;
};

// The buffer's texts, one line each ending in "\n".
std::string buffer_text_lines();
// How often needle occurs in hay.
int occurrences(const std::string& hay, const std::string& needle);
