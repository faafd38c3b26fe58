// What a port's SCRIVO_COM<n> value names: a device path, an inherited descriptor, or
// standard input and output, each with or without telnet framing.
#pragma once

#include <string>
#include <string_view>

struct LinkAddress {
  enum Kind { PATH, FD, STDIO };
  Kind kind = PATH;
  bool telnet = false;
  std::string path;  // PATH
  int fd = -1;       // FD
};

// Parses a value such as "/dev/ttyS0", "fd:5", "stdio" or "telnet:fd:5". False for a
// malformed "fd:" value (no digits, or not a descriptor number).
bool parse_link_address(std::string_view value, LinkAddress& out);

// The value for port n (0 = COM1): SCRIVO_COM<n+1>, or /dev/ttyS<n> when it is unset.
std::string link_value_for_port(int port);
