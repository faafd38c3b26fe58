// What a port's SCRIVO_COM<n> value names: a device path, an inherited descriptor, or
// standard input and output, each with or without telnet framing.
#pragma once

#include <string>
#include <string_view>

struct LinkAddress {
  enum Kind { PATH, FD, STDIO, TCP };
  Kind kind = PATH;
  bool telnet = false;
  std::string path;  // PATH; TCP: the host
  int fd = -1;       // FD
  std::string port;  // TCP
};

// Parses a value such as "/dev/ttyS0", "fd:5", "stdio", "tcp:127.0.0.1:2300" or
// "telnet:fd:5". False for a malformed "fd:" or "tcp:" value.
bool parse_link_address(std::string_view value, LinkAddress& out);

// The value for port n (0 = COM1): SCRIVO_COM<n+1>, or /dev/ttyS<n> when it is unset.
std::string link_value_for_port(int port);
// Whether a -C value is a port number (as ever: what atoi reads) rather than an address.
bool is_port_number(std::string_view value);
// The link's value for a call: the address -C named, else the port's.
std::string link_value(std::string_view named, int port);
