// list_directory.
#include "browse/directory.h"

#include <algorithm>

#include "base/utf8.h"
#include "text/columns.h"
#include "text/cp437.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "base/call.h"
#include "browse/viewer.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "comm/status_line.h"
#include "console/ansi.h"
#include "edit/input_line.h"
#include "platform/dos_fs.h"

// A name as the caller may be shown it: control bytes (C0, DEL, C1) as "?", so no name can
// send a terminal a command, and cut to its column with "~" so the layout holds.
std::string listed_name(std::string_view name) {
  // A name is text in UTF-8 where it is well-formed, else in code page 437; a control
  // character shows as "?" (and so does a byte 7Fh..9Fh of a code page 437 name: an 8-bit
  // terminal takes 9Bh for CSI).
  std::string text(name);
  if (!is_ascii(text) && !is_utf8_text(text)) {
    for (char& c : text)
      if (static_cast<unsigned char>(c) >= 0x7F && static_cast<unsigned char>(c) <= 0x9F) c = '?';
    text = cp437_to_utf8(text);
  }
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    uint32_t cp = 0;
    if (!next_utf8_char(text, i, cp) || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) shown += '?';
    else shown.append(text, at, i - at);
  }
  if (text_columns(shown) > LISTED_NAME_WIDTH)
    shown = shown.substr(0, prefix_within_columns(shown, LISTED_NAME_WIDTH - 1)) + "~";
  return shown;
}

// The name filling its column: printf counts bytes, the column counts columns.
static std::string padded(std::string name) {
  name.append(LISTED_NAME_WIDTH - std::min(LISTED_NAME_WIDTH, text_columns(name)), ' ');
  return name;
}

void list_directory() {
  send_text("\nMask? [*.*]: ");
  std::string mask = input_line({.max_len = 80, .mode = INPUT_PATH_MASK, .upper_case = true});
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
  call.paging_mode = PAGING_LINES;
  uint16_t count = 0;
  uint64_t total = 0;
  do {
    const DosFindEntry& f = search.found;
    ++count;
    const char separator = (count & 1) ? ' ' : '\n';
    total += f.size;
    char entry[192];
    const unsigned day = f.date & 0x1F, month = (f.date >> 5) & 0x0F, year = ((f.date >> 9) + 80) % 100;
    std::snprintf(entry, sizeof entry,
                  call.settings.graphics ? "\x1b[0;1;33m%-13s  \x1b[36m%6llu  \x1b[34m%02u/%02u/%u       %c"
                                    : "%-13s  %6llu  %02u/%02u/%u       %c",
                  padded(listed_name(f.name)).c_str(), static_cast<unsigned long long>(f.size), month, day, year, separator);
    if (separator == ' ') --call.lines_sent;
    if (send_text(entry) == 1) break;
    if (get_key() == ' ') break;
  } while (dos_find_next(search));
  call.paging_mode = PAGING_OFF;
  print_fmt("\n%s%u matching files found totalling %llu bytes.", call.settings.graphics ? "\x1b[0;1;32m" : "",
            static_cast<unsigned>(count), static_cast<unsigned long long>(total));
  if (call.settings.graphics) send_text("\x1b[0;1;31m");
  wait_for_enter();
  redraw_status_line();
  ansi_write("\n");
}
