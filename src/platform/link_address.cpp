// Parsing of the link variable's forms.
#include "platform/link_address.h"

#include <cstdlib>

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
  out.kind = LinkAddress::PATH;
  out.path = std::string(value);
  return !out.path.empty();
}

std::string link_value_for_port(int port) {
  const std::string var = "SCRIVO_COM" + std::to_string(port + 1);
  if (const char* v = std::getenv(var.c_str())) return v;
  return "/dev/ttyS" + std::to_string(port);
}
