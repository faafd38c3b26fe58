// Changing existing lines by number: delete a line or a range, move a range by relinking,
// and alter a string inside one line.
#pragma once

#include <cstdint>

void delete_lines();
void move_lines();
void alter_line(uint16_t n);
