// The driver behind fossil_call: the Linux link named by SCRIVO_COM<n>.
#include "comm/fossil.h"

#include <memory>
#include <string>

#include "base/call.h"
#include "base/exit.h"
#include "comm/output.h"
#include "comm/timeslice.h"
#include "comm/watchdog.h"
#include "platform/link.h"
#include "platform/console_select.h"
#include "platform/door_log.h"
#include "platform/link_address.h"
#include "platform/signals.h"

namespace {
std::unique_ptr<Link> port;
bool line_gone = false;

uint16_t initialise() {
  if (!port) {
    LinkAddress address;
    std::string why = "no such link: " + link_value(call.settings.link.view(), call.settings.comm_port);
    if (parse_link_address(link_value(call.settings.link.view(), call.settings.comm_port), address)) port = Link::open(address, &why);
    if (!port) door_log("the caller's line cannot be used: " + why);
    // What was opened decides, whatever names the console and the line were given.
    if (port) part_console_from_line(port->in_fd(), port->out_fd());
  }
  return (port && port->take()) ? FOSSIL_SIGNATURE : 0;
}

// 08h is not passed to the driver: carrier, status and a time slice until the line is empty.
void drain() {
  if (!port) return;
  for (;;) {
    if (line_gone) return;
    check_carrier();
    port->flush();  // what the line takes now goes at once; the wait is for the rest
    if (fossil_status() & STATUS_OUTPUT_EMPTY) return;
    give_time_slice();
    fossil_wait(WaitFor::OUTPUT, 1000);
  }
}
}  // namespace

uint16_t fossil_status() {
  if (call.settings.baud == 0 || !port) return 0;
  uint16_t ax = 0;
  const bool carrier = !termination_requested() && port->carrier();
  if (carrier) ax |= STATUS_CARRIER;
  else line_gone = true;
  if (port->input_waiting()) ax |= STATUS_INPUT_WAITING;
  if (port->output_empty()) ax |= STATUS_OUTPUT_EMPTY;  // sending waits for a wait or a drain
  return ax;
}

std::size_t fossil_write_block(std::string_view bytes) {
  if (call.settings.baud == 0 || !port) return bytes.size();
  return port->transmit_block(bytes);
}

bool fossil_input_buffered() { return call.settings.baud != 0 && port && port->input_buffered(); }

bool fossil_window(int& cols, int& rows) { return call.settings.baud != 0 && port && port->take_window(cols, rows); }

void fossil_unread(std::string_view bytes) {
  if (call.settings.baud != 0 && port && !bytes.empty()) port->unread(bytes);
}

int fossil_peek() {
  if (call.settings.baud == 0 || !port) return -1;
  port->look_again();
  return port->peek();
}

uint8_t fossil_call(uint8_t function, uint8_t value) {
  if (call.settings.baud == 0) return 0;
  switch (function) {
    case FOSSIL_INIT:  // what a missing driver means is the caller's to decide
      return initialise() == FOSSIL_SIGNATURE ? (FOSSIL_SIGNATURE & 0xFF) : 0;
    case FOSSIL_DEINIT:
      if (port) port->give_back();
      return 0;
    case FOSSIL_STATUS:
      return static_cast<uint8_t>(fossil_status());
    case FOSSIL_RECEIVE: {
      const int b = port ? port->receive() : -1;
      return b < 0 ? 0 : static_cast<uint8_t>(b);
    }
    case FOSSIL_TRANSMIT:
      return (port && port->transmit(value)) ? 1 : 0;
    case FOSSIL_DRAIN:
      drain();
      return 0;
    case FOSSIL_PURGE_INPUT:
      if (port) port->purge_input();
      return 0;
    case FOSSIL_DTR:
      if (port && value == 0) port->lower_dtr();
      return 0;
    default:
      return 0;
  }
}

void fossil_wait(WaitFor what, int max_ms) { wait_for_events(port.get(), what, max_ms); }

void fossil_final_drain() {
  if (call.settings.baud == 0 || !port) return;
  port->flush();  // whatever the line still takes goes, even after the carrier is gone
  while (!line_gone) {
    port->flush();
    const uint16_t status = fossil_status();  // a stalled line counts as gone after its limit
    if ((status & STATUS_OUTPUT_EMPTY) || !(status & STATUS_CARRIER)) return;
    give_time_slice();
    fossil_wait(WaitFor::OUTPUT, 1000);
  }
}

void reset_fossil() {
  port.reset();
  line_gone = false;
}
