// load_file and quote_message: lines of at most 80 characters, ended by CR, by the soft
// carriage return 0x8D in an MSGTMP file, by 80 characters, or by the end of the file.
#include "files/load.h"

#include <cstring>
#include <string>

#include "buffer/line_buffer.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "platform/dos_fs.h"
#include "platform/dos_stream.h"
#include "shell/header.h"
#include "shell/settings.h"

bool quoting = false;

void reset_load() { quoting = false; }

namespace {

enum LineRead { LINE_READ, FILE_ENDED };

// Reads one line into node; FILE_ENDED when the file ended before a line started.
LineRead read_line(DosStream& file, bool bbs_form, LineNode& node) {
  int b;
  do b = file.get_byte();
  while (b == '\n');
  if (b < 0 || b == 0x1A) return FILE_ENDED;
  std::string text;
  text.reserve(MAX_LINE_TEXT);
  node.line_end.assign(HARD_END);
  if (b == '\r') {
    node.text.clear();
    return LINE_READ;
  }
  text += static_cast<char>(b);
  bool full = false;
  for (;;) {
    if (text.size() == MAX_LINE_TEXT) {
      full = true;
      break;
    }
    b = file.get_byte();
    if (b < 0 || b == '\r' || b == 0x1A) break;
    if (bbs_form && b == 0x8D) {
      node.line_end.assign(text.back() == ' ' ? "\x8d" : SOFT_END);
      break;
    }
    text += static_cast<char>(b);
  }
  node.text.assign(text);
  if (full) trim_right(node.text.data());
  return LINE_READ;
}

}  // namespace

void quote_message() {
  if (!file_exists(settings.message_file.view())) {
    send_text("\nNo quotes available\n");
    return;
  }
  quoting = true;
  load_file(true);
  quoting = false;
}

void load_file(bool append) {
  if (settings.message_file.empty()) return;
  const char* name = settings.message_file.c_str();
  if (!file_exists(settings.message_file.view())) {
    print_fmt("\nCan't find %s.\n", name);
    return;
  }
  if (last_find.size == 0) {
    send_text("\nNull-length file.\n");
    return;
  }
  DosStream file;
  if (!file.open(settings.message_file.view(), DosStream::BINARY)) {
    print_fmt("\nCannot open %s.\n", name);
    return;
  }
  send_color("\x1b[0;1;35m");
  uint16_t number = 0;
  if (append && line_count() != 0) {
    number = line_count();
  } else {
    clear_buffer();
    append = false;
  }
  send_text(append ? "\nAppending" : "\nLoading");
  if (quoting) send_text(" Quotes...[Space] to halt\n");
  else print_fmt(" %s...\n", name);

  PendingNode node;
  if (!node) {
    send_text("\nOut of memory\n");
    return;
  }
  if (quoting) paging_mode = 1;
  const bool bbs_form = std::strncmp(name, MSGTMP_PREFIX, 6) == 0;
  LineNode* last = buffer.tail;  // new lines go behind it
  LineNode* first_new = nullptr;
  // Line numbers are 16 bits: a longer file stops at line 65535 rather than numbering from 0.
  while (number < 65535 && read_line(file, bbs_form, *node.get()) == LINE_READ) {
    node->number = static_cast<uint16_t>(number + 1);
    if (quoting) {
      node->line_end.assign(HARD_END);
      if (static_cast<int>(node->text.size()) > settings.width - 5) ++lines_sent;
      if (print_fmt("%03u: %s\n", static_cast<unsigned>(node->number), node->text.c_str()) == 1) break;
    }
    ++number;
    node->prev = last;
    node->next = nullptr;
    if (last) last->next = node.get();
    last = node.release();
    if (!first_new) first_new = last;
    buffer.tail = last;  // consistent after every line, whatever ends the reading
    if (!buffer.head) buffer.head = first_new;
    node.renew();
    if (!node) {
      send_text("\nOut of memory\n");
      break;
    }
    if (quoting) {
      const uint8_t key = get_key();
      if (key == ' ') break;
    }
  }
  paging_mode = 0;
}
