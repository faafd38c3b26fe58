// list_directory.
#include "browse/directory.h"

#include <cstdio>
#include <string>

#include "browse/viewer.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "console/ansi.h"
#include "console/status_line.h"
#include "edit/input_line.h"
#include "platform/dos_fs.h"
#include "shell/settings.h"

void list_directory() {
  send_text("\nMask? [*.*]: ");
  std::string mask = input_line(80, false, true, false, INPUT_PATH_MASK);
  if (mask.empty()) {
    mask = "*.*";
    send_text("*.*");
  }
  send_text("\n");
  DosFind search;
  if (!dos_find_first(mask, search)) {
    send_text("\nNo matching files found.\n");
    return;
  }
  send_text("\n[Space] to halt\n");
  paging_mode = 1;
  uint16_t count = 0;
  uint32_t total = 0;
  do {
    const DosFindEntry& f = search.found;
    ++count;
    const char separator = (count & 1) ? ' ' : '\n';
    total += f.size;
    char entry[82];
    const unsigned day = f.date & 0x1F, month = (f.date >> 5) & 0x0F, year = ((f.date >> 9) + 80) % 100;
    std::snprintf(entry, sizeof entry,
                  settings.graphics ? "\x1b[0;1;33m%-13s  \x1b[36m%6lu  \x1b[34m%02u/%02u/%u       %c"
                                    : "%-13s  %6lu  %02u/%02u/%u       %c",
                  f.name.c_str(), static_cast<unsigned long>(f.size), month, day, year, separator);
    if (separator == ' ') --lines_sent;
    if (send_text(entry) == 1) break;
    if (get_key() == ' ') break;
  } while (dos_find_next(search));
  paging_mode = 0;
  print_fmt("\n%s%u matching files found totalling %lu bytes.", settings.graphics ? "\x1b[0;1;32m" : "",
            static_cast<unsigned>(count), static_cast<unsigned long>(total));
  if (settings.graphics) send_text("\x1b[0;1;31m");
  wait_for_enter();
  redraw_status_line();
  ansi_write("\n");
}
