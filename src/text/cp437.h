// Code page 437 glyphs as Unicode, for drawing the grid on a terminal of today.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of the glyph the PC shows for byte b (control bytes included).
uint32_t cp437_code_point(uint8_t b);
// The same glyph encoded as UTF-8.
std::string_view cp437_utf8(uint8_t b);
// The code page 437 byte (128..255) whose glyph is code point cp; 0 when there is none.
uint8_t cp437_from_code_point(uint32_t cp);
// The code page 437 byte that stands for cp to a code page 437 reader: ASCII or the glyph
// itself; else the character without its accents or compatibility form ("e" for ē), a space
// for any space, "-" for a dash, "'" or '"' for a curly quote; '?' when nothing is close; 0
// for a combining mark or a format character (a joiner), which shows nothing of its own. The rules are Unicode's character
// classes and decompositions (utf8proc), not a table of our own.
uint8_t cp437_closest(uint32_t cp);

// Whether text is well-formed UTF-8 with at least one character beyond ASCII.
bool is_utf8_text(std::string_view text);
// UTF-8 text as code page 437 bytes, each character in its closest form (cp437_closest);
// *lost is set when a character had nothing close ("?").
std::string utf8_to_cp437(std::string_view text, bool* lost = nullptr);
// Code page 437 text as UTF-8.
std::string cp437_to_utf8(std::string_view text);
// Text from a file, a quote, a draft or a tagline as the caller and the SysOp are shown it:
// each control (C0 and DEL) as the glyph the code page shows for its byte (ESC an arrow, BEL
// a dot; a tab a space), each C1 control as "?", one column each as the widths count them.
// Nothing of it commands a terminal; the text itself keeps its bytes.
// (append_with_control_glyphs appends text as it is where it holds none.)
bool holds_controls(std::string_view text);
std::string with_control_glyphs(std::string_view text);
void append_with_control_glyphs(std::string& out, std::string_view text);
// What a BBS's file or field holds, as text: UTF-8 where it is well-formed UTF-8, else code
// page 437 (which is rarely well-formed UTF-8 beyond ASCII).
std::string decoded_text(std::string_view bytes);
