// Keeping, offering and forgetting drafts.
#include "files/drafts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/call.h"
#include "base/text_ops.h"
#include "buffer/line_buffer.h"
#include "comm/output.h"
#include "files/quote_text.h"
#include "platform/dos_fs.h"
#include "platform/safe_file.h"

namespace {

constexpr const char* DRAFT_MAGIC = "SCRIVO DRAFT 1";
constexpr std::size_t DRAFT_FILE_MAX = 16 * 1024 * 1024;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Each missing folder of path, made 0700.
bool make_folders(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  if ((st.st_mode & 0777) != 0700 && st.st_uid == geteuid()) chmod(path.c_str(), 0700);
  return true;
}

std::string path_of(const std::string& folder, std::string_view caller) {
  return folder + "/" + draft_file_name(caller);
}

}  // namespace

std::string draft_folder() {
  if (const char* set = std::getenv("SCRIVO_DRAFTS"); set && *set) {
    if (std::strcmp(set, "none") == 0) return "";
    return set;
  }
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return std::string(state) + "/scrivo/drafts";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/state/scrivo/drafts";
  return "";
}

std::string draft_file_name(std::string_view caller) {
  const std::string key = lower(caller);
  std::string name;
  for (const char c : key) {
    if (name.size() == 40) break;
    name += ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') ? c : '_';
  }
  uint64_t hash = 1469598103934665603ull;  // FNV-1a over the whole name: names cut alike stay apart
  for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char tail[24];
  std::snprintf(tail, sizeof tail, "-%016llx.draft", static_cast<unsigned long long>(hash));
  return name + tail;
}

bool write_draft(const std::string& folder, const Draft& draft, std::string& error) {
  if (!make_folders(folder)) {
    error = std::strerror(errno);
    return false;
  }
  SafeFile file;
  if (!file.open(path_of(folder, draft.caller), 0600)) {
    error = std::strerror(file.error());
    return false;
  }
  file.write(std::string(DRAFT_MAGIC) + "\n" + std::to_string(draft.saved_at) + "\n" + draft.caller + "\n");
  for (const DraftLine& line : draft.lines) {
    file.write(line.soft ? "S" : "H");
    file.write(line.text);
    file.write("\n");
  }
  if (!file.commit()) {
    error = std::strerror(file.error());
    return false;
  }
  return true;
}

std::optional<Draft> read_draft(const std::string& folder, std::string_view caller) {
  if (folder.empty()) return std::nullopt;
  const auto lines = text_lines(read_file_text(path_of(folder, caller), DRAFT_FILE_MAX));
  if (lines.size() < 3 || lines[0] != DRAFT_MAGIC || !equals_nocase(lines[2], caller)) return std::nullopt;
  Draft d;
  d.saved_at = std::atoll(lines[1].c_str());
  d.caller = lines[2];
  for (std::size_t i = 3; i < lines.size() && d.lines.size() < 65535; ++i) {
    if (lines[i].empty() || (lines[i][0] != 'S' && lines[i][0] != 'H')) continue;
    d.lines.push_back(DraftLine{lines[i].substr(1, MAX_LINE_TEXT), lines[i][0] == 'S'});
  }
  return d;
}

void remove_draft(const std::string& folder, std::string_view caller) {
  if (!folder.empty()) unlink(path_of(folder, caller).c_str());
}

std::optional<Draft> draft_of_buffer(int64_t now) {
  if (!buffer.head) return std::nullopt;
  Draft d;
  d.saved_at = now;
  d.caller = std::string(settings.user_name.view());
  for (const LineNode* p = buffer.head; p; p = p->next)
    d.lines.push_back(DraftLine{std::string(p->text.view()), p->line_end.view() == SOFT_END});
  return d;
}

void keep_draft(int64_t now) {
  const std::string folder = draft_folder();
  const auto draft = draft_of_buffer(now);
  if (folder.empty() || !draft) return;
  std::string error;
  if (!write_draft(folder, *draft, error)) local_print("\nThe draft could not be kept in %s: %s\n", folder.c_str(), error.c_str());
}

void forget_draft() { remove_draft(draft_folder(), settings.user_name.view()); }
