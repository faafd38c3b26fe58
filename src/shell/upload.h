// A message the caller prepared offline, sent from his terminal by ZMODEM (U): lrzsz's rz
// receives it in a private folder of its own, its bytes carried between the caller's line
// (through the telnet framing where there is one) and rz, and the text goes in as a load.
// Nothing of it stays on disk.
#pragma once

#include <cstddef>

constexpr std::size_t UPLOAD_MAX = 1024 * 1024;

void upload_message();
