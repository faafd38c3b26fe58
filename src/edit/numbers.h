// Numbers typed at the line-number prompts: atoi in 16 bits (wrapping modulo 65536).
#pragma once

#include <cstdint>

#include <string>

#include "base/text_ops.h"
#include "edit/input_line.h"

inline uint16_t prompt_number(const char* answer) { return static_cast<uint16_t>(atol32(answer)); }
inline uint16_t prompt_number(const std::string& answer) { return prompt_number(answer.c_str()); }
// The answer at a line-number prompt: up to five digits.
inline std::string read_line_number() { return input_line({.max_len = 5, .mode = INPUT_DIGITS}); }
