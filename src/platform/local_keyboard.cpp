// The local keyboard queue between the console device and key input.
#include "platform/local_keyboard.h"

#include <climits>
#include <deque>
#include <vector>

#include "base/exit.h"
#include "platform/clock.h"
#include "platform/console_device.h"
#include "platform/key_decoder.h"

namespace {
KeyDecoder decoder;
std::deque<uint8_t> queue;  // DOS form: a character, or 0 followed by a scan code
bool ended = false;
bool end_news = false;  // the end was read and nobody has been told
int64_t last_look_ms = INT64_MIN;  // between waits the keyboard is read at most once a millisecond
constexpr std::size_t QUEUE_CAP = 4096;  // a key-repeat flood cannot grow it without end

void take(const DosKey& k) {
  if (queue.size() >= QUEUE_CAP) return;
  if (k.ch == 3) {  // Ctrl-C: the break handler's, and nothing happens
    break_handler();
    return;
  }
  queue.push_back(k.ch);
  if (k.ch == 0) queue.push_back(k.scan);
}

void pump() {
  if (ended && decoder.deadline_ms() < 0) return;  // no keyboard, or nothing left of it
  std::vector<DosKey> keys;
  const int64_t now = clock_milliseconds();
  if (!ended && now != last_look_ms) {
    last_look_ms = now;
    char buf[256];
    const int n = console_device().read_keys(buf, sizeof buf);
    if (n < 0) ended = end_news = true;
    for (int i = 0; i < n; ++i) decoder.feed(static_cast<uint8_t>(buf[i]), now, keys);
  }
  decoder.expire(ended ? now + ESC_ALONE_MS : now, keys);
  for (const DosKey& k : keys) take(k);
}
}  // namespace

bool local_key_waiting() {
  if (queue.empty()) pump();
  return !queue.empty();
}

uint8_t local_key_read() {
  if (!local_key_waiting()) return 0;
  const uint8_t b = queue.front();
  queue.pop_front();
  return b;
}

bool local_keyboard_ended() {
  if (queue.empty()) pump();
  return ended && queue.empty() && decoder.deadline_ms() < 0;
}

bool take_local_keyboard_end_news() {
  const bool news = end_news;
  end_news = false;
  return news;
}

int64_t local_keyboard_deadline_ms() { return decoder.deadline_ms(); }

bool local_key_buffered() { return !queue.empty(); }

void local_keyboard_look_again() { last_look_ms = INT64_MIN; }

void reset_local_keyboard() {
  decoder = KeyDecoder{};
  queue.clear();
  ended = end_news = false;
  last_look_ms = INT64_MIN;
}
