// Drop files and the header file: the caller's name and the fields of the message answered.
#include "handover/header.h"

#include <cstring>

#include "base/text_ops.h"
#include "buffer/line_buffer.h"
#include "platform/dos_fs.h"
#include "platform/dos_stream.h"
#include "text/cp437.h"

void reset_header() { call.header = MessageHeader{}; }

std::string message_folder() { return std::string(folder_part(call.settings.given_name.view())); }

std::string companion_file(std::string_view name) {
  const std::string beside = message_folder() + std::string(name);
  return (beside.size() > name.size() && file_exists(beside)) ? beside : std::string(name);
}

void read_drop_file() {
  char name[USER_NAME_MAX + 1] = {};
  DosStream file;
  if (file.open(companion_file("ONLINE.ORV"), DosStream::BINARY)) {
    file.get_line(name, sizeof name);
  } else if (file.open(companion_file("USERINFO.ORV"), DosStream::TEXT)) {
    file.get_line(name, sizeof name);
  }
  name[std::strcspn(name, "\r\n")] = '\0';  // the name is the first line, without its end
  call.settings.user_name.assign(without_controls(decoded_text(name)));
  if (call.settings.user_name.empty()) call.settings.user_name.assign(UNKNOWN_CALLER);
}

bool apply_header_line(char* line) {
  char* space = std::strchr(line, ' ');
  if (!space) return false;
  *space = '\0';
  char* value = space + 1;
  trim_left(value);
  trim_right(value);
  const std::string text = without_controls(decoded_text(value));
  if (text.empty()) return false;
  if (equals_nocase(line, "USER")) {
    call.settings.user_name.assign(text);
    return true;
  }
  if (equals_nocase(line, "RECP")) call.header.recipient.assign(text);
  else if (equals_nocase(line, "FROM")) call.header.from.assign(text);
  else if (equals_nocase(line, "TO")) call.header.to.assign(text);
  else if (equals_nocase(line, "SUBJ")) call.header.subject.assign(text);
  else if (equals_nocase(line, "DATE")) call.header.date.assign(text);
  return false;
}

bool read_header_file(std::string_view name, void (*on_user)()) {
  DosStream file;
  if (!file.open(name, DosStream::TEXT)) return false;
  char line[127];
  while (std::size_t n = file.get_line(line, sizeof line)) {
    // The rest of a longer line is dropped, never read as a line of its own: a long subject
    // must not be able to smuggle in a RECP line.
    if (line[n - 1] != '\n') {
      int c;
      do c = file.get_byte();
      while (c >= 0 && c != '\n');
    }
    strip_newline(line);
    if (apply_header_line(line) && on_user) on_user();
  }
  return true;
}
