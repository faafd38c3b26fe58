// Debugging aid: runs a captured byte stream (a file, or standard input) through the local
// screen's ANSI interpreter on an 80 by 25 screen and prints the resulting grid as text, one
// row a line, with the cursor position, and the attribute of each cell on request (-a).
#include <cstdio>
#include <cstring>
#include <string>

#include "console/ansi.h"
#include "console/render.h"
#include "console/screen.h"
#include "platform/console_device.h"

int main(int argc, char** argv) {
  bool attrs = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-a")) attrs = true;
    else path = argv[i];
  }
  FILE* in = path ? std::fopen(path, "rb") : stdin;
  if (!in) {
    std::perror(path);
    return 1;
  }
  std::string data;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) data.append(chunk, got);
  std::string shown;  // a console that shows the screen: with none, nothing would be drawn
  set_console_device(make_capture_console(&shown));
  reset_screen();
  reset_console_state();
  video_init(1, 0);
  ansi_write(std::string_view(data));
  for (int r = 0; r < screen.screen_rows; ++r) {
    std::string line;
    for (int c = 0; c < screen.screen_cols; ++c) append_cell_glyph(line, cell_at(c, r).ch);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%02d|%s\n", r, line.c_str());
    if (attrs) {
      std::printf("  |");
      for (int c = 0; c < screen.screen_cols; ++c) std::printf("%02x", cell_at(c, r).attr);
      std::printf("\n");
    }
  }
  std::printf("cursor %d,%d\n", screen.cursor_col, screen.cursor_row);
  return 0;
}
