// Which file or device a descriptor or a path really is, so that the SysOp's console can be
// told apart from the caller's line whatever names they were opened by: /dev/tty and
// /dev/console stand for another terminal, and a terminal is known by its real device.
#pragma once

#include <sys/types.h>

#include <string>

struct DeviceIdentity {
  bool known = false;
  bool is_char = false;  // a character device: the device number says which
  dev_t dev = 0;
  ino_t ino = 0;
  dev_t rdev = 0;
  // The same device or file; an unknown identity is the same as nothing.
  bool same_as(const DeviceIdentity& other) const;
};

// What the open descriptor is (a terminal opened as /dev/tty is the terminal behind it).
DeviceIdentity identify_descriptor(int fd);
// What opening path would give, without opening it, except /dev/tty and /dev/console, which
// are opened to learn which terminal they stand for (no line is touched by that).
DeviceIdentity identify_path(const std::string& path);
