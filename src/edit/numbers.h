// Numbers typed at the line-number prompts: atoi in 16 bits (wrapping modulo 65536).
#pragma once

#include <cstdint>

#include "base/text_ops.h"

inline uint16_t prompt_number(const char* answer) { return static_cast<uint16_t>(atol32(answer)); }
