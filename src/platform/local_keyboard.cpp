// The local keyboard queue between the console device and key input.
#include "platform/local_keyboard.h"

#include <climits>
#include <deque>
#include <vector>

#include "base/call_scoped.h"
#include "base/exit.h"
#include "platform/clock.h"
#include "platform/console_device.h"
#include "platform/key_decoder.h"

namespace {

// The SysOp's keys of this call, as far as they have been read.
struct LocalKeyboard {
  KeyDecoder decoder;
  std::deque<uint32_t> queue;  // DOS form: a character, or 0 followed by a scan code
  bool ended = false;
  bool end_news = false;  // the end was read and nobody has been told
  int64_t last_look_ms = INT64_MIN;  // between waits the keyboard is read at most once a millisecond
} keyboard;
constexpr std::size_t QUEUE_CAP = 4096;  // a key-repeat flood cannot grow it without end

void take(const DosKey& k) {
  if (keyboard.queue.size() >= QUEUE_CAP) return;
  if (k.ch == 3) {  // Ctrl-C: the break handler's, and nothing happens
    break_handler();
    return;
  }
  keyboard.queue.push_back(k.ch);
  if (k.ch == 0) keyboard.queue.push_back(k.scan);
}

void pump() {
  if (keyboard.decoder.deadline_ms() < 0) {
    if (keyboard.ended) return;  // no keyboard, or nothing left of it
    // Between waits, a console that has no keys to give is not asked (after a wait it is).
    if (keyboard.last_look_ms != INT64_MIN && !console_device().keys_may_come()) return;
  }
  std::vector<DosKey> keys;
  const int64_t now = clock_milliseconds();
  if (!keyboard.ended && now != keyboard.last_look_ms) {
    keyboard.last_look_ms = now;
    char buf[256];
    const int n = console_device().read_keys(buf, sizeof buf);
    if (n < 0) keyboard.ended = keyboard.end_news = true;
    for (int i = 0; i < n; ++i) keyboard.decoder.feed(static_cast<uint8_t>(buf[i]), now, keys);
  }
  keyboard.decoder.expire(keyboard.ended ? now + ESC_ALONE_MS : now, keys);
  for (const DosKey& k : keys) take(k);
}
}  // namespace

bool local_key_waiting() {
  if (keyboard.queue.empty()) pump();
  return !keyboard.queue.empty();
}

uint32_t local_key_read() {
  if (!local_key_waiting()) return 0;
  const uint32_t b = keyboard.queue.front();
  keyboard.queue.pop_front();
  return b;
}

bool local_keyboard_ended() {
  if (keyboard.queue.empty()) pump();
  return keyboard.ended && keyboard.queue.empty() && keyboard.decoder.deadline_ms() < 0;
}

bool take_local_keyboard_end_news() {
  const bool news = keyboard.end_news;
  keyboard.end_news = false;
  return news;
}

int64_t local_keyboard_deadline_ms() { return keyboard.decoder.deadline_ms(); }

bool local_key_buffered() { return !keyboard.queue.empty(); }

void local_keyboard_look_again() { keyboard.last_look_ms = INT64_MIN; }

void reset_local_keyboard() { keyboard = LocalKeyboard{}; }

static const CallScoped keyboard_of_the_call{reset_local_keyboard};
