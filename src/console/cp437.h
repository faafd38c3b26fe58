// Code page 437 glyphs as Unicode, for drawing the grid on a terminal of today.
#pragma once

#include <cstdint>
#include <string_view>

// The Unicode code point of the glyph the PC shows for byte b (control bytes included).
uint32_t cp437_code_point(uint8_t b);
// The same glyph encoded as UTF-8.
std::string_view cp437_utf8(uint8_t b);
// The code page 437 byte (128..255) whose glyph is code point cp; 0 when there is none.
uint8_t cp437_from_code_point(uint32_t cp);
