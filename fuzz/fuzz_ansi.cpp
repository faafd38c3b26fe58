// The ANSI interpreter over an 80x25 grid, fed in pieces: the cursor stays inside the
// window (or parked below the screen), the status row is never touched, the grid keeps its
// size, and every cell stays a byte with an attribute.
#include <cstdint>
#include <string>

#include "console/ansi.h"
#include "console/screen.h"
#include "fuzz_check.h"
#include "platform/console_device.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_console_device(make_null_console());
  reset_settings();
  reset_screen();
  reset_console_state();
  video_init(1, 0);
  if (size > 0) call.settings.video_method = data[0] & 1;
  for (int c = 0; c < 80; ++c) put_cell('S', 0x4F, c, 24);
  std::size_t i = size > 0 ? 1 : 0;
  while (i < size) {
    // Each piece ends at a 0xFE byte, so sequences are split across calls too.
    std::size_t end = i;
    while (end < size && data[end] != 0xFE) ++end;
    ansi_write(std::string_view(reinterpret_cast<const char*>(data + i), end - i));
    int16_t col, row;
    get_cursor(col, row);
    FUZZ_CHECK(col >= 0 && col < 80);
    FUZZ_CHECK(row >= 0 && row < 24);
    i = end + 1;
  }
  FUZZ_CHECK(screen.narrow.size() == 80u * 25u && screen.attrs.size() == screen.narrow.size());
  for (int c = 0; c < 80; ++c) FUZZ_CHECK(cell_at(c, 24) == (Cell{'S', 0x4F}));
  return 0;
}
