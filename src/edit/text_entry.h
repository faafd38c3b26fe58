// Text entry: numbered prompts, word wrap to the next line, an empty line to end. Appends at
// the end, inserts in front of an existing line, or re-enters a retyped line.
#pragma once

#include <cstdint>
#include <string>

#include "buffer/line_buffer.h"

constexpr const char* SENTENCE_ENDS = ".?!:";
extern const char RULER[];

// Returns the number at which the empty line was typed, or 0 at the memory or line limit.
uint16_t text_entry(uint16_t first);
// Splits a full line (of a call width columns wide) in place, the moved word into carry; how
// many columns the word leaves at the line's end, to be erased on the screens. The margin is
// counted in columns, and the line is broken only between grapheme clusters.
// column_a_byte: the caller knows the text is ASCII with no colour code in it.
std::size_t wrap_line(std::string& text, std::string& carry, int width, bool column_a_byte = false);
void show_ruler();
