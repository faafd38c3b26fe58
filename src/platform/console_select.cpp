// Console selection and the check that keeps the SysOp's console apart from the caller.
#include "platform/console_select.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/call.h"
#include "base/text_ops.h"
#include "platform/link_address.h"
#include "platform/socket_console.h"

namespace {

struct DeviceId {
  bool known = false;
  dev_t dev = 0;
  ino_t ino = 0;
  dev_t rdev = 0;
  bool is_char = false;
  bool operator==(const DeviceId& o) const {
    if (!known || !o.known) return false;
    if (is_char && o.is_char) return rdev == o.rdev;
    return dev == o.dev && ino == o.ino;
  }
};

DeviceId id_of_stat(const struct stat& st) {
  return DeviceId{true, st.st_dev, st.st_ino, st.st_rdev, S_ISCHR(st.st_mode)};
}

DeviceId id_of_fd(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? id_of_stat(st) : DeviceId{};
}

DeviceId id_of_path(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? id_of_stat(st) : DeviceId{};
}

// The link this call will use, as the switches and the environment name it.
struct LinkLookahead {
  bool remote = false;
  bool named = false;  // by -C on the command line: a door command, run by the BBS
  bool stdio = false;
  DeviceId id;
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
  if (address.kind == LinkAddress::STDIO) link.stdio = true;
  else if (address.kind == LinkAddress::FD) link.id = id_of_fd(address.fd), link.stdio = address.fd <= 1;
  else link.id = id_of_path(address.path);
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
    if (link.remote && id_of_fd(fd) == link.id) {
      close(fd);
      return make_null_console();
    }
    auto device = make_terminal_console(fd, fd, true);
    if (!device) close(fd);
    return device ? std::move(device) : make_null_console();
  }

  // Standard input and output: never when they carry the caller.
  if (link.remote && (link.stdio || link.id == id_of_fd(0) || link.id == id_of_fd(1)))
    return make_null_console();
  if (value != "stream" && both_terminals()) {
    if (auto device = make_terminal_console(0, 1, false)) return device;
  }
  // A door command naming its link, its output not a terminal: the BBS's log, not a screen.
  if (value.empty() && link.named && !isatty(1)) return make_null_console();
  return make_stream_console(1, 0);
}
