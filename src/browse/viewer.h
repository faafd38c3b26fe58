// The paged file viewer (next, previous, over, more, stop) and the "[Enter] to continue..."
// pause that closes it and the directory listing.
#pragma once

void view_file(const char* name);
void wait_for_enter();
