// show_text_file.
#include "browse/help_view.h"

#include "browse/text_file.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "browse/viewer.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "console/ansi.h"
#include "edit/input_line.h"
#include "platform/dos_fs.h"
#include "platform/dos_stream.h"

// Serves the help and view commands. show_text_file settles on a name, from find_help_file or
// typed by the caller, turns down a file that is missing, empty or won't open, then either streams
// it through show_typed or passes its name to view_file. Help skips the question and is paged.
std::string find_help_file() { return find_here_or_on_path(HELP_FILE_NAME); }

static void show_typed(DosStream& file, std::string_view name) {
  send_text("\n");
  call.paging_mode = PAGING_LINES;
  TextFileLines lines(file, name);
  std::string line;
  for (;;) {
    // Polled before each line, so a space stops the listing between lines; another key taken here
    // is dropped.
    if (get_key() == ' ') break;
    if (file.eof() || file.error()) break;
    if (!lines.next(line, 79)) break;
    if (send_text(line.c_str()) == 1) break;
  }
  file.close();
  ansi_write("\n");
  call.paging_mode = PAGING_OFF;
  ansi_write("\n");
}

void show_text_file(bool help) {
  std::string name;
  if (help) {
    name = find_help_file();
    if (name.empty()) {
      send_text("\nSorry, no help available.\n");
      return;
    }
  } else {
    send_text("\nFilename to view? ");
    name = input_line({.max_len = 80, .mode = INPUT_PATH_MASK, .upper_case = true});
    send_text("\n");
  }
  if (name.empty()) return;
  send_color(COLOR_VIEWING);
  const auto found = find_file(name);
  if (!found) {
    print_fmt("\nCan't find %s\n", name.c_str());
    return;
  }
  if (found->size == 0) {
    send_text("\nNull-length file\n");
    return;
  }
  DosStream file;
  if (!file.open(name, DosStream::TEXT)) {
    print_fmt("\nCannot open %s\n", name.c_str());
    return;
  }
  bool typed = false;
  if (!help) {
    send_text("\n[T]yped || [P]aged? [P] ");
    typed = ask_key(INPUT_ALPHA) == 'T';
  }
  if (typed) {
    show_typed(file, name);
    return;
  }
  // view_file opens the file again by its name, so this stream is closed unread: opening it only
  // proved that it can be opened.
  file.close();
  view_file(name.c_str());
  ansi_write("\n");
}
