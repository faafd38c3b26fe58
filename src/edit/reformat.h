// Reformatting a paragraph: its lines joined and wrapped again in place, without showing it.
#pragma once

#include <cstdint>

void reformat_paragraph();
// The same from line start on, asked nothing (a word replaced by the spelling check).
void reformat_from(uint16_t start);
