// Output for the caller and the local screen. local_print reaches the local screen alone,
// for what the caller must not or cannot see.
#pragma once

// Formats (cut to 512 characters) and passes the text to the local screen only.
void local_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
