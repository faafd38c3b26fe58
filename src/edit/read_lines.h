// Listing the text with line numbers, page by page, halting with the space bar.
#pragma once

#include <cstdint>

uint16_t read_lines();
