/* The least a line editor's echo can cost: read what has arrived, echo it, end a line at CR
   or after 79 columns. The reference for the instructions a pasted byte costs
   (bench/paste_instructions.py). Its link is the descriptor named by SCRIVO_COM1 ("fd:N"). */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  const char* link = getenv("SCRIVO_COM1");
  const int fd = link && strncmp(link, "fd:", 3) == 0 ? atoi(link + 3) : 0;
  static char in[4096], out[3 * 4096];
  int col = 0;
  if (write(fd, "001: ", 5) != 5) return 1;
  for (;;) {
    const ssize_t n = read(fd, in, sizeof in);
    if (n <= 0) return 0;
    size_t o = 0;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = in[i];
      if (c == '\r' || col == 79) {
        out[o++] = '\r';
        out[o++] = '\n';
        col = 0;
        if (c == '\r') continue;
      }
      out[o++] = c;
      ++col;
    }
    if (write(fd, out, o) != (ssize_t)o) return 1;
  }
}
