// The caller's line over the Linux link named by SCRIVO_COM<n> or -C.
#include "comm/caller_line.h"

#include <memory>
#include <string>

#include "base/call.h"
#include "base/call_scoped.h"
#include "base/exit.h"
#include "comm/timeslice.h"
#include "platform/link.h"
#include "platform/console_select.h"
#include "platform/door_log.h"
#include "platform/link_address.h"
#include "platform/signals.h"

namespace {

// The line of this call: the link, and whether it has gone (then nothing waits on it).
struct CallerLine {
  std::unique_ptr<Link> port;
  bool gone = false;
} line;

bool initialise() {
  if (!line.port) {
    const std::string named = link_value(call.settings.link.view(), call.settings.comm_port);
    LinkAddress address;
    std::string why = "no such link: " + named;
    if (parse_link_address(named, address)) line.port = Link::open(address, &why);
    if (!line.port) door_log("the caller's line cannot be used: " + why);
    // What was opened decides, whatever names the console and the line were given.
    if (line.port) part_console_from_line(line.port->in_fd(), line.port->out_fd());
  }
  return line.port && line.port->take();
}

bool local() { return call.settings.baud == 0 || !line.port; }

}  // namespace

LineStatus line_status() {
  LineStatus status;
  if (local()) return status;
  status.carrier = !termination_requested() && line.port->carrier();
  if (!status.carrier) line.gone = true;
  status.input_waiting = line.port->input_waiting();
  status.output_empty = line.port->output_empty();  // sending waits for a wait or a drain
  return status;
}

bool line_open() { return call.settings.baud == 0 || initialise(); }

void line_give_back() {
  if (!local()) line.port->give_back();
}

uint8_t line_receive() {
  const int b = local() ? -1 : line.port->receive();
  return b < 0 ? 0 : static_cast<uint8_t>(b);
}

int line_peek() {
  if (local()) return -1;
  line.port->look_again();
  return line.port->peek();
}

bool line_input_buffered() { return !local() && line.port->input_buffered(); }

std::string_view line_buffered_input() { return local() ? std::string_view() : line.port->buffered_input(); }

void line_skip_input(std::size_t n) {
  if (!local()) line.port->skip_input(n);
}

void line_unread(std::string_view bytes) {
  if (!local() && !bytes.empty()) line.port->unread(bytes);
}

bool line_window(int& cols, int& rows) { return !local() && line.port->take_window(cols, rows); }

bool line_terminal_window(int& cols, int& rows) { return !local() && line.port->terminal_window(cols, rows); }

bool line_window_awaited() { return !local() && line.port->window_awaited(); }

bool line_transmit(uint8_t byte) { return !local() && line.port->transmit(byte); }

std::size_t line_write(std::string_view bytes) { return local() ? bytes.size() : line.port->transmit_block(bytes); }

bool line_drain() {
  if (local()) return true;
  for (;;) {
    if (line.gone) return true;  // a line known to be gone has nothing more to drain
    if (!line_status().carrier && !line_status().carrier) return false;  // one reading is no loss
    line.port->flush();  // what the line takes now goes at once; the wait is for the rest
    if (line_status().output_empty) return true;
    give_time_slice();
    line_wait(WaitFor::OUTPUT, 1000);
  }
}

void line_purge_input() {
  if (!local()) line.port->purge_input();
}

void line_guard_against_zmodem() {
  if (!local()) line.port->guard_against_zmodem();
}

void line_lower_dtr() {
  if (!local()) line.port->lower_dtr();
}

void line_wait(WaitFor what, int max_ms) { wait_for_events(line.port.get(), what, max_ms); }

void line_final_drain() {
  if (local()) return;
  line.port->flush();  // whatever the line still takes goes, even after the carrier is gone
  while (!line.gone) {
    line.port->flush();
    const LineStatus status = line_status();  // a stalled line counts as gone after its limit
    if (status.output_empty || !status.carrier) return;
    give_time_slice();
    line_wait(WaitFor::OUTPUT, 1000);
  }
}

void reset_line() { line = CallerLine{}; }

static const CallScoped line_of_the_call{reset_line};
