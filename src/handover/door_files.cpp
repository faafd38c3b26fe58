// DOOR32.SYS, DOOR.SYS and DORINFO1.DEF.
#include "handover/door_files.h"

#include <cstdlib>
#include <vector>

#include "base/call.h"
#include "base/text_ops.h"
#include "platform/dos_fs.h"
#include "text/cp437.h"
#include "handover/header.h"

namespace {

// Reads the drop file a bulletin board leaves for a door program and applies it to the call's
// settings. Each parser turns one format into a DoorInfo, in which -1 marks a figure the file did
// not give, and sets found only when the text has the expected shape. read_door_file keeps the
// first file that parses; the apply functions then fill in what the caller did not set already.
constexpr std::size_t DOOR_FILE_MAX = 64 * 1024;

// A line past the end reads as empty, so optional lines need no length check of their own.
std::string line_at(const std::vector<std::string>& lines, std::size_t n) {  // 1-based
  return n >= 1 && n <= lines.size() ? trimmed_copy(lines[n - 1]) : std::string();
}

bool is_number(const std::string& s) {
  // Nine digits at most keeps the value below 1,000,000,000, which fits a 32-bit long and the
  // later casts to int. A sign is refused too, so "-1" gives the fallback.
  if (s.empty() || s.size() > 9) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

long number_or(const std::string& s, long otherwise) { return is_number(s) ? atol32(s.c_str()) : otherwise; }

}  // namespace

DoorInfo parse_door32_sys(std::string_view text) {
  const auto lines = text_lines(text);
  DoorInfo d;
  if (lines.size() < 9) return d;
  d.found = true;
  d.name = line_at(lines, 7).empty() ? line_at(lines, 6) : line_at(lines, 7);
  const std::string bbs = line_at(lines, 4);
  long minutes = number_or(line_at(lines, 9), -1);
  // 5400 becomes 90; an unknown -1 is left undivided, since -1 / 60 would give 0 and pass for a
  // real figure.
  if (starts_with_nocase(bbs, "WWIV") && minutes > 0) minutes /= 60;  // WWIV writes seconds there
  if (starts_with_nocase(bbs, "ENiGMA")) minutes = -1;                 // always 546: no figure at all
  d.minutes = minutes;
  const long emulation = number_or(line_at(lines, 10), -1);
  if (emulation >= 0) d.ansi = emulation >= 1 ? 1 : 0;
  d.node = static_cast<int>(number_or(line_at(lines, 11), -1));
  return d;
}

DoorInfo parse_door_sys(std::string_view text) {
  const auto lines = text_lines(text);
  DoorInfo d;
  if (lines.size() < 19 || !starts_with_nocase(line_at(lines, 1), "COM")) return d;
  d.found = true;
  d.name = lines.size() >= 36 && !line_at(lines, 36).empty() ? line_at(lines, 36) : line_at(lines, 10);
  d.minutes = number_or(line_at(lines, 19), -1);
  if (d.minutes < 0) {
    const long seconds = number_or(line_at(lines, 18), -1);
    if (seconds >= 0) d.minutes = seconds / 60;
  }
  const std::string graphics = line_at(lines, 20);
  if (equals_nocase(graphics, "GR")) d.ansi = 1;
  else if (equals_nocase(graphics, "NG")) d.ansi = 0;
  d.screen_length = static_cast<int>(number_or(line_at(lines, 21), -1));
  d.node = static_cast<int>(number_or(line_at(lines, 4), -1));
  return d;
}

DoorInfo parse_dorinfo_def(std::string_view text) {
  const auto lines = text_lines(text);
  DoorInfo d;
  if (lines.size() < 12 || !starts_with_nocase(line_at(lines, 4), "COM")) return d;
  d.found = true;
  const std::string first = line_at(lines, 7), last = line_at(lines, 8);
  d.name = last.empty() || equals_nocase(last, "NLN") ? first : first + " " + last;
  const long graphics = number_or(line_at(lines, 10), -1);
  if (graphics >= 0) d.ansi = graphics >= 1 ? 1 : 0;  // 1 or 2, depending on the package
  d.minutes = number_or(line_at(lines, 12), -1);
  return d;
}

DoorInfo read_door_file() {
  const struct {
    const char* name;
    DoorInfo (*parse)(std::string_view);
  } files[] = {{"DOOR32.SYS", parse_door32_sys}, {"DOOR.SYS", parse_door_sys}, {"DORINFO1.DEF", parse_dorinfo_def}};
  for (const auto& f : files) {
    const std::string path = companion_file(f.name);
    if (!file_exists(path)) continue;
    DoorInfo d = f.parse(read_file_text(path, DOOR_FILE_MAX));
    // A file that exists but does not parse falls through to the next format.
    if (d.found) return d;
  }
  return DoorInfo{};
}

void apply_door_settings(const DoorInfo& door) {
  if (!door.found) return;
  // A T option given explicitly wins over the file. Minutes become seconds here, so 90 is stored
  // as 5400.
  if (!call.settings.was_given('T') && door.minutes >= 0 && door.minutes <= 100000)
    call.settings.end_time = static_cast<int64_t>(door.minutes) * 60;
  if (!call.settings.was_given('G') && door.ansi >= 0) call.settings.graphics = static_cast<uint8_t>(door.ansi);
  take_window(call.settings, WindowSource::DROP_FILE, 0, door.screen_length);
}

bool apply_door_name(const DoorInfo& door) {
  // Only the placeholder name is replaced; a name already known stays.
  if (!door.found || door.name.empty() || !equals_nocase(call.settings.user_name.c_str(), UNKNOWN_CALLER)) return false;
  call.settings.user_name.assign(without_controls(decoded_text(door.name)));
  return true;
}

int node_number(const DoorInfo& door) {
  const auto valid = [](long n) { return n > 0 && n <= 99999; };
  if (valid(call.settings.node)) return static_cast<int>(call.settings.node);  // -N
  if (valid(door.node)) return door.node;
  if (const char* sbbs = std::getenv("SBBSNNUM"); sbbs && *sbbs) {  // Synchronet's environment
    char* end = nullptr;
    const long n = std::strtol(sbbs, &end, 10);
    // The whole value must be a number: "3x" stops at the x and is passed over for the comm port.
    if (*end == '\0' && valid(n)) return static_cast<int>(n);
  }
  return call.settings.comm_port > 0 ? call.settings.comm_port : 0;
}
