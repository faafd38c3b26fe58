// Console selection and the check that keeps the SysOp's console apart from the caller.
#include "platform/console_select.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/call.h"
#include "base/text_ops.h"
#include "platform/device_identity.h"
#include "platform/link_address.h"
#include "platform/socket_console.h"

namespace {

// The link this call will use, as the switches and the environment name it.
struct LinkLookahead {
  bool remote = false;
  bool named = false;  // by -C on the command line: a door command, run by the BBS
  bool stdio = false;
  DeviceIdentity ids[2];  // what the caller's line reads from and writes to
  bool is(const DeviceIdentity& other) const { return ids[0].same_as(other) || ids[1].same_as(other); }
};

LinkLookahead look_ahead_at_link(int argc, char** argv) {
  LinkLookahead link;
  if (argc < 2 || equals_nocase(argv[1], "-H")) return link;
  uint16_t baud = 0;
  uint8_t port = 0;
  std::string named;
  for (int i = 2; i < argc; ++i) {
    SwitchArg sw{};
    if (!split_switch(argv[i], sw)) continue;
    if (sw.letter == 'H') break;
    if (sw.letter == 'B') baud = static_cast<uint16_t>(atol32(sw.value));
    if (sw.letter == 'C') {
      if (is_port_number(sw.value)) port = static_cast<uint8_t>(atol32(sw.value)), named.clear();
      else named = sw.value;
    }
  }
  if (baud == 0) return link;
  link.remote = true;
  link.named = !named.empty();
  LinkAddress address;
  if (!parse_link_address(link_value(named, port), address)) return link;
  if (address.kind == LinkAddress::STDIO) {
    link.stdio = true;
    link.ids[0] = identify_descriptor(0);
    link.ids[1] = identify_descriptor(1);
  } else if (address.kind == LinkAddress::FD) {
    link.ids[0] = identify_descriptor(address.fd);
    link.stdio = address.fd <= 1;
  } else if (address.kind == LinkAddress::PATH) {
    link.ids[0] = identify_path(address.path);  // /dev/tty as the terminal it stands for
  }
  return link;
}

bool both_terminals() { return isatty(0) && isatty(1); }

}  // namespace

std::unique_ptr<ConsoleDevice> choose_console(int argc, char** argv) {
  const LinkLookahead link = look_ahead_at_link(argc, argv);
  const char* choice = std::getenv("SCRIVO_CONSOLE");
  const std::string value = choice ? choice : "";

  if (value == "none") return make_null_console();
  // A socket for a spy: never the caller's link, which is a descriptor, a device or TCP.
  if (value.starts_with("unix:") && value.size() > 5) return make_socket_console(value.substr(5), false);
  if (value.starts_with("unix-dir:") && value.size() > 9) return make_socket_console(value.substr(9), true);

  if (!value.empty() && value != "terminal" && value != "stream") {  // a terminal device
    const int fd = open(value.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return make_null_console();
    if (link.remote && link.is(identify_descriptor(fd))) {
      close(fd);
      return make_null_console();
    }
    auto device = make_terminal_console(fd, fd, true);
    if (!device) close(fd);
    return device ? std::move(device) : make_null_console();
  }

  // Standard input and output: never when they carry the caller.
  if (link.remote && (link.stdio || link.is(identify_descriptor(0)) || link.is(identify_descriptor(1))))
    return make_null_console();
  if (value != "stream" && both_terminals()) {
    if (auto device = make_terminal_console(0, 1, false)) return device;
  }
  // A door command naming its link, its output not a terminal: the BBS's log, not a screen.
  if (value.empty() && link.named && !isatty(1)) return make_null_console();
  return make_stream_console(1, 0);
}

void console_emergency_cleanup() {
  socket_console_emergency_remove();
  console_emergency_restore();
}

bool part_console_from_line(int line_in, int line_out) {
  int in = -1, out = -1;
  console_device().descriptors(in, out);
  const DeviceIdentity line[2] = {identify_descriptor(line_in), identify_descriptor(line_out)};
  for (const int fd : {in, out}) {
    const DeviceIdentity console = identify_descriptor(fd);
    if (!console.same_as(line[0]) && !console.same_as(line[1])) continue;
    console_device().let_go();
    set_console_device(make_null_console());
    return true;
  }
  return false;
}
