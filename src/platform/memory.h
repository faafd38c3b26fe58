// The memory still available for new lines: the kernel's figure of available memory, or
// the address-space limit when one is set and smaller.
#pragma once

#include <cstdint>

uint64_t available_memory_bytes();
