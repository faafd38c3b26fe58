// Parsing of the link variable's forms.
#include "platform/link_address.h"

#include <cstdlib>

// A leading "telnet:" only sets the flag and is cut off, so it combines with each form below.
// After a false return out may be partly filled: "telnet:fd:x" leaves telnet set.
bool parse_link_address(std::string_view value, LinkAddress& out) {
  out = LinkAddress{};
  constexpr std::string_view TELNET = "telnet:", FD = "fd:";
  if (value.substr(0, TELNET.size()) == TELNET) {
    out.telnet = true;
    value.remove_prefix(TELNET.size());
  }
  if (value == "stdio") {
    out.kind = LinkAddress::STDIO;
    return true;
  }
  if (value.substr(0, FD.size()) == FD) {
    value.remove_prefix(FD.size());
    // Nine digits reach at most 999999999, so the sum below cannot overflow a 32-bit int.
    if (value.empty() || value.size() > 9) return false;
    int fd = 0;
    for (const char c : value) {
      if (c < '0' || c > '9') return false;
      fd = fd * 10 + (c - '0');
    }
    out.kind = LinkAddress::FD;
    out.fd = fd;
    return true;
  }
  constexpr std::string_view TCP = "tcp:";
  if (value.substr(0, TCP.size()) == TCP) {  // tcp:HOST:PORT, the port after the last colon
    value.remove_prefix(TCP.size());
    // Searching from the end keeps an IPv6 host whole: "[::1]:2300" gives "[::1]" and "2300".
    const std::size_t colon = value.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == value.size()) return false;
    out.kind = LinkAddress::TCP;
    out.path = std::string(value.substr(0, colon));
    out.port = std::string(value.substr(colon + 1));
    if (out.path.size() > 2 && out.path.front() == '[' && out.path.back() == ']')
      out.path = out.path.substr(1, out.path.size() - 2);  // [::1]
    return true;
  }
  out.kind = LinkAddress::PATH;
  out.path = std::string(value);
  // No other form matched, so only an empty value fails here, as "telnet:" alone does.
  return !out.path.empty();
}

// The first character alone decides: "2x" passes, "fd:5" does not.
bool is_port_number(std::string_view value) {
  return value.empty() || (value[0] >= '0' && value[0] <= '9') || value[0] == '-' || value[0] == '+' ||
         value[0] == ' ';
}

std::string link_value(std::string_view named, int port) {
  return named.empty() ? link_value_for_port(port) : std::string(named);
}

std::string link_value_for_port(int port) {
  // The variable counts from 1 and the device from 0: port 0 reads SCRIVO_COM1, else gives
  // /dev/ttyS0.
  const std::string var = "SCRIVO_COM" + std::to_string(port + 1);
  if (const char* v = std::getenv(var.c_str())) return v;
  return "/dev/ttyS" + std::to_string(port);
}
