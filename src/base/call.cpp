// The call record and the two questions every layer asks of it.
#include "base/call.h"

#include <algorithm>
#include <string>

#include "base/text_ops.h"

Call call;

// The result is a view into path, so it lasts only as long as the characters behind path;
// "C:\BBS\MSGTMP" gives "C:\BBS\".
std::string_view folder_part(std::string_view path) { return path.substr(0, path.size() - base_name(path).size()); }

std::string_view base_name(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\') --start;
  return path.substr(start);
}

void take_window(SessionSettings& settings, WindowSource source, int cols, int rows) {
  if (source == WindowSource::SWITCHES) {
    if (cols < 32 || cols > 80) cols = 80;  // the width below 32 is 80, not 32: as -W always was
    settings.width = static_cast<uint8_t>(cols);
    settings.screen_length = static_cast<uint8_t>(rows);
    return;
  }
  if (source != WindowSource::DROP_FILE) {  // a report of the window itself, not a setting
    if (cols > 0) settings.window_cols = static_cast<uint8_t>(std::clamp(cols, 20, 255));
    if (rows > 0) settings.window_rows = static_cast<uint8_t>(std::clamp(rows, 8, 255));
  }
  if (cols > 0 && !settings.was_given('W')) settings.width = static_cast<uint8_t>(std::clamp(cols, 32, 80));
  if (rows > 0 && !settings.was_given('L')) settings.screen_length = static_cast<uint8_t>(std::min(rows, 255));
}

bool reply_mode() {
  // Asked at every line typed; the name changes only at a load or a save, so the answer for
  // the name last asked about is kept (a comparison of a few bytes).
  static std::string asked;
  static bool answer = false;
  const std::string_view name = call.settings.message_file.view();
  if (name != asked) {
    asked.assign(name);
    answer = starts_with_nocase(base_name(name), MSGTMP_PREFIX);
  }
  return answer;
}

bool message_for_bbs() { return reply_mode() || call.handover != HANDOVER_FAMILY; }
bool family_form() { return reply_mode() && call.handover == HANDOVER_FAMILY; }

std::string save_name() {
  // Compared without case because message_file is upper-cased while given_name keeps its spelling:
  // "MSGTMP" matches "msgtmp" and is written as "msgtmp".
  const bool as_given = equals_nocase(call.settings.message_file.c_str(), call.settings.given_name.c_str());
  return std::string(as_given ? call.settings.given_name.view() : call.settings.message_file.view());
}

std::string header_file_name(std::string_view message_file) {
  std::string name(message_file);
  // "MSGTMP" gives "MSGTMP.HDR", "A.TXT" gives "A.TXT.HDR", and an empty name gives ".HDR".
  if (name.empty() || name.back() != '.') name += '.';
  return name + "HDR";
}
