// poll() on the keyboard and the caller's line.
#include "platform/wait.h"

#include <poll.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/console_device.h"
#include "platform/link.h"
#include "platform/local_keyboard.h"
#include "platform/signals.h"

namespace {
std::function<void(WaitFor, int)> hook;
}

void set_wait_hook(std::function<void(WaitFor, int)> h) { hook = std::move(h); }

void wait_for_events(Link* link, WaitFor what, int max_ms) {
  if (link) link->flush();
  console_present(true);
  const int64_t esc_deadline = local_keyboard_deadline_ms();
  if (esc_deadline >= 0) max_ms = std::clamp<int>(static_cast<int>(esc_deadline - clock_milliseconds()), 0, max_ms);
  // Keys already here are taken at once: no sleep.
  if (local_key_buffered() || (link && what == WaitFor::INPUT && link->input_buffered())) max_ms = 0;
  if (hook) {
    hook(what, max_ms);
    console_device().tend();
    if (link) link->look_again();
    local_keyboard_look_again();
    return;
  }
  if (termination_requested()) return;
  pollfd fds[2];
  int n = 0;
  const int key_fd = local_keyboard_ended() ? -1 : console_device().key_fd();
  // An end read just now, by the look above: nothing would wake us, and the caller must see it.
  if (take_local_keyboard_end_news()) max_ms = 0;
  if (key_fd >= 0) fds[n++] = pollfd{key_fd, POLLIN, 0};
  if (link && what == WaitFor::INPUT) fds[n++] = pollfd{link->in_fd(), POLLIN, 0};
  // With nothing of ours pending, the line's own queue empties by itself: a short sleep.
  if (link && what == WaitFor::OUTPUT) {
    if (link->output_pending()) fds[n++] = pollfd{link->out_fd(), POLLOUT, 0};
    else max_ms = std::min(max_ms, 10);
  }
  poll(fds, static_cast<nfds_t>(n), max_ms);  // EINTR (a signal) simply ends the wait
  console_device().tend();  // a spy arriving or catching up, even while only the line is awaited
  if (link) link->look_again();
  local_keyboard_look_again();
}
