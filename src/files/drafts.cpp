// Keeping, offering and forgetting drafts.
#include "files/drafts.h"

#include <fcntl.h>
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
#include "platform/clock.h"
#include "platform/dos_fs.h"
#include "platform/private_path.h"
#include "platform/safe_file.h"
#include "text/columns.h"
#include "text/cp437.h"
#include "base/utf8.h"

namespace {

// A draft's lines are UTF-8. The first form held code page 437 text, and a UTF-8 file's line
// that the code page could not hold with its own bytes on a "U" line after it: still read.
constexpr const char* DRAFT_MAGIC = "SCRIVO DRAFT 2";
constexpr const char* DRAFT_MAGIC_CP437 = "SCRIVO DRAFT 1";
constexpr std::size_t DRAFT_FILE_MAX = 16 * 1024 * 1024;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Each missing folder of path, made 0700; what was there already is never changed. The
// folder is used only when it is private: ours, not a link, writable by no one else.
bool make_folders(const std::string& path, std::string& error) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = std::strerror(errno);
      return false;
    }
  }
  error = why_not_private(path, PathKind::FOLDER, false);
  return error.empty();
}

// The draft file's text, when it is our own private regular file (never through a link).
std::optional<std::string> read_private_file(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> text;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == 0600 &&
      static_cast<std::size_t>(st.st_size) <= DRAFT_FILE_MAX)
    text = read_descriptor_text(fd, DRAFT_FILE_MAX);
  close(fd);
  return text;
}

// What a buffer line can hold of a draft's line: well-formed UTF-8 (a malformed byte is
// dropped), 80 columns at most.
std::string line_text(std::string_view text) {
  std::string out;
  if (is_ascii(text)) {
    out = text;
  } else {
    for (std::size_t i = 0; i < text.size();) {
      uint32_t cp = 0;
      if (next_utf8_char(text, i, cp)) append_utf8(out, cp);
    }
  }
  out.resize(line_fit(out));
  return out;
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
  // The name as the BBS wrote it: in code page 437 wherever the code page holds every letter
  // of it, so that a draft kept when names were code page 437 is still found.
  bool lost = false;
  const std::string cp437 = utf8_to_cp437(caller, &lost);
  const std::string key = lower(!lost && cp437_to_utf8(cp437) == caller ? cp437 : std::string(caller));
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

// A draft of the lines that each_line(put) gives, put(text, soft) a line at a time.
template <class EachLine>
static bool write_draft_of(const std::string& folder, int64_t saved_at, std::string_view caller, EachLine each_line,
                           std::string& error) {
  if (!make_folders(folder, error)) return false;
  SafeFile file;
  if (!file.open(path_of(folder, caller), 0600)) {
    error = std::strerror(file.error());
    return false;
  }
  file.write(std::string(DRAFT_MAGIC) + "\n" + std::to_string(saved_at) + "\n" + std::string(caller) + "\n");
  each_line([&](std::string_view text, bool soft) {
    file.write(soft ? "S" : "H");
    file.write(text);
    file.write("\n");
  });
  if (!file.commit()) {
    error = std::strerror(file.error());
    return false;
  }
  return true;
}

bool write_draft(const std::string& folder, const Draft& draft, std::string& error) {
  return write_draft_of(folder, draft.saved_at, draft.caller, [&](auto put) {
    for (const DraftLine& line : draft.lines) put(line.text, line.soft);
  }, error);
}

std::optional<Draft> read_draft(const std::string& folder, std::string_view caller) {
  if (folder.empty() || !why_not_private(folder, PathKind::FOLDER, false).empty()) return std::nullopt;
  const auto text = read_private_file(path_of(folder, caller));
  if (!text) return std::nullopt;
  const auto lines = text_lines(*text);
  if (lines.size() < 3 || (lines[0] != DRAFT_MAGIC && lines[0] != DRAFT_MAGIC_CP437)) return std::nullopt;
  const bool cp437 = lines[0] == DRAFT_MAGIC_CP437;
  const std::string named = cp437 ? cp437_to_utf8(lines[2]) : lines[2];
  if (!equals_nocase(named, caller)) return std::nullopt;
  Draft d;
  d.saved_at = std::atoll(lines[1].c_str());
  d.caller = named;
  for (std::size_t i = 3; i < lines.size() && d.lines.size() < 65535; ++i) {
    std::string_view text = std::string_view(lines[i]).substr(lines[i].empty() ? 0 : 1);
    if (cp437 && !lines[i].empty() && lines[i][0] == 'U' && !d.lines.empty()) {
      d.lines.back().text = line_text(text);  // the line's own UTF-8 bytes
      continue;
    }
    if (lines[i].empty() || (lines[i][0] != 'S' && lines[i][0] != 'H')) continue;
    d.lines.push_back(DraftLine{cp437 ? line_text(cp437_to_utf8(text)) : line_text(text), lines[i][0] == 'S'});
  }
  return d;
}

void remove_draft(const std::string& folder, std::string_view caller) {
  if (!folder.empty() && why_not_private(folder, PathKind::FOLDER, false).empty()) unlink(path_of(folder, caller).c_str());
}

std::string caller_draft_folder() {
  if (equals_nocase(call.settings.user_name.c_str(), UNKNOWN_CALLER)) return "";
  return draft_folder();
}

std::string draft_folder_problem(const std::string& folder) {
  struct stat st;
  if (folder.empty() || lstat(folder.c_str(), &st) != 0) return "";
  return why_not_private(folder, PathKind::FOLDER, false);
}

void keep_unfinished_line() {
  if (call.typing_at == 0 || call.unfinished_line.empty()) return;
  if (line_count(call.buffer) < call.settings.max_lines) {
    if (LineNode* node = new_line_node()) {
      const std::string_view line = call.unfinished_line;
      node->text.assign(line.substr(0, line_fit(line)));
      node->line_end.assign(HARD_END);
      link_block_before(call.buffer, node, node, line_at(call.buffer, call.typing_at));  // no such line: at the end
      line_count(call.buffer);
    }
  }
  call.typing_at = 0;  // it is in the text now: a draft takes it from there
  call.unfinished_line.clear();
}

static void say_draft_not_kept(const std::string& folder, const std::string& error) {
  local_print("\nThe draft could not be kept in %s: %s\n", folder.c_str(), error.c_str());
}

void keep_draft(int64_t now) {
  const std::string folder = caller_draft_folder();
  if (folder.empty()) return;
  keep_unfinished_line();  // the half-typed line at its place, as the caller left it
  if (!call.buffer.head && call.draft_overflow.empty()) return;
  // Written from the buffer as it is: no copy of the text on the way out.
  std::string error;
  const bool written = write_draft_of(folder, now, call.settings.user_name.view(), [](auto put) {
    for (const LineNode* p = call.buffer.head; p; p = p->next) put(p->text, p->line_end.view() == SOFT_END);
    for (const DraftLine& line : call.draft_overflow) put(line.text, line.soft);
  }, error);
  if (!written) say_draft_not_kept(folder, error);
}

namespace {
constexpr const char* CHOICE_MAGIC = "SCRIVO CHOICE 1";

// The caller's choices file: his draft's name with another ending.
std::string choice_path(const std::string& folder) {
  std::string name = draft_file_name(call.settings.user_name.view());
  name.replace(name.size() - std::strlen(".draft"), std::string::npos, ".choice");
  return folder + "/" + name;
}
}  // namespace

std::optional<bool> remembered_full_screen() {
  const std::string folder = caller_draft_folder();
  if (folder.empty() || !why_not_private(folder, PathKind::FOLDER, false).empty()) return std::nullopt;
  const auto text = read_private_file(choice_path(folder));
  if (!text) return std::nullopt;
  const auto lines = text_lines(*text);
  if (lines.size() < 2 || lines[0] != CHOICE_MAGIC) return std::nullopt;
  if (lines[1] == "full-screen yes") return true;
  if (lines[1] == "full-screen no") return false;
  return std::nullopt;
}

void remember_full_screen(bool full_screen) {
  const std::string folder = caller_draft_folder();
  std::string error;
  if (folder.empty() || !make_folders(folder, error)) return;
  SafeFile file;
  if (!file.open(choice_path(folder), 0600)) return;
  file.write(std::string(CHOICE_MAGIC) + "\nfull-screen " + (full_screen ? "yes" : "no") + "\n");
  if (!file.commit()) local_print("\nThe caller's choice could not be kept in %s: %s\n", folder.c_str(), std::strerror(file.error()));
}

void forget_draft() {
  const std::string folder = caller_draft_folder();
  if (folder.empty()) return;
  if (call.draft_overflow.empty()) {
    remove_draft(folder, call.settings.user_name.view());
    return;
  }
  std::string error;  // what did not fit is still to be written
  const bool written = write_draft_of(folder, clock_seconds(), call.settings.user_name.view(), [](auto put) {
    for (const DraftLine& line : call.draft_overflow) put(line.text, line.soft);
  }, error);
  if (!written) say_draft_not_kept(folder, error);
}
