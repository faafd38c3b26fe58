// Case-insensitive name resolution and the DOS directory search.
#include "platform/dos_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "base/text_ops.h"


// Splits a path at its last separator: directory part ("" for the current one) and name.
static void split_path(const std::string& path, std::string& dir, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir.clear();
    name = path;
  } else {
    dir = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
}

// The entry of dir matching name without regard to case; name itself when none does.
static std::string match_component(const std::string& dir, const std::string& name) {
  const std::string base = dir.empty() ? "." : dir;
  struct stat st;
  if (lstat((dir + name).c_str(), &st) == 0) return name;
  DIR* d = opendir(base.c_str());
  if (!d) return name;
  std::string found = name;
  while (dirent* e = readdir(d)) {
    if (equals_nocase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string dos_path(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string out;
  std::size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    out.push_back('/');  // not out = "/": GCC 12 gives a false -Wrestrict there at -O3
    start = 1;
  }
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != "." && part != "..") part = match_component(out, part);
    out += part;
    if (end < path.size()) out += '/';
    start = end + 1;
  }
  return out;
}

int dos_open_read(std::string_view name) {
  // O_NONBLOCK so that a FIFO cannot hang the open; only an ordinary file is a file here.
  const int fd = open(dos_path(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool dos_remove(std::string_view name) { return unlink(dos_path(name).c_str()) == 0; }

uint16_t dos_date(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  const int year = std::clamp(tm.tm_year + 1900 - 1980, 0, 127);
  return static_cast<uint16_t>((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

uint16_t dos_time(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

// DOS reading of wildcards: "*" any run, "?" one character, or none at the end of the name
// or before its dot; a pattern ending in ".*" also takes a name without any dot. Memoised
// over (pattern position, name position), so no mask can make the search slow.
namespace {
struct WildcardMatcher {
  std::string_view p, n;
  std::vector<int8_t> memo;  // -1 unknown, 0 no, 1 yes

  bool at(std::size_t i, std::size_t j) {
    int8_t& m = memo[i * (n.size() + 1) + j];
    if (m < 0) m = compute(i, j) ? 1 : 0;
    return m == 1;
  }

  bool compute(std::size_t i, std::size_t j) {
    if (i == p.size()) return j == n.size();
    const char c = p[i];
    const bool name_left = j < n.size();
    if (c == '*') return at(i + 1, j) || (name_left && at(i, j + 1));
    if (c == '?') {
      if (name_left && at(i + 1, j + 1)) return true;
      const std::size_t run = p.find_first_not_of('?', i);
      const bool at_field_end = run == std::string_view::npos || p[run] == '.';
      return at_field_end && (!name_left || n[j] == '.') && at(i + 1, j);
    }
    // A name without an extension matches "NAME.", "NAME.*" and "NAME.???".
    if (c == '.' && !name_left)
      return n.find('.') == std::string_view::npos && p.find_first_not_of("*?", i + 1) == std::string_view::npos;
    return name_left && upper_char(c) == upper_char(n[j]) && at(i + 1, j + 1);
  }
};
}  // namespace

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
  WildcardMatcher m{pattern, name, std::vector<int8_t>((pattern.size() + 1) * (name.size() + 1), -1)};
  return m.at(0, 0);
}

bool dos_find_first(std::string_view mask, DosFind& search) {
  search = DosFind{};
  std::string dir, pattern;
  split_path(dos_path(mask), dir, pattern);
  if (pattern.empty()) return false;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.empty() || name[0] == '.') continue;  // hidden, and the . and .. entries
    if (!dos_wildcard_match(pattern, name)) continue;
    struct stat st;
    if (stat((dir + std::string(name)).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    DosFindEntry entry;
    entry.name = std::string(name);
    entry.size = static_cast<uint64_t>(st.st_size);
    entry.date = dos_date(st.st_mtime);
    entry.time = dos_time(st.st_mtime);
    search.matches.push_back(std::move(entry));
  }
  closedir(d);
  std::sort(search.matches.begin(), search.matches.end(), [](const auto& a, const auto& b) {
    for (std::size_t i = 0; i < a.name.size() && i < b.name.size(); ++i) {
      const char x = upper_char(a.name[i]), y = upper_char(b.name[i]);
      if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name < b.name;
  });
  return dos_find_next(search);
}

bool dos_find_next(DosFind& search) {
  if (search.next >= search.matches.size()) return false;
  search.found = search.matches[search.next++];
  return true;
}

std::optional<DosFindEntry> find_file(std::string_view name) {
  DosFind search;
  if (!dos_find_first(name, search)) return std::nullopt;
  return search.found;
}

bool file_exists(std::string_view name) {
  if (name.find_first_of("*?") != std::string_view::npos) return find_file(name).has_value();
  // One name: found as a path is (the folder listed only when it is not there as written),
  // then looked at, with the search's rules: a regular file, not a hidden one.
  std::string dir, base;
  split_path(dos_path(name), dir, base);
  if (base.empty() || base[0] == '.') return false;
  struct stat st;
  return stat((dir + base).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string read_descriptor_text(int fd, std::size_t max) {
  std::string text;
  char buf[8192];
  while (text.size() < max) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  if (text.size() > max) text.resize(max);
  return text;
}

std::string read_file_text(std::string_view name, std::size_t max) {
  const int fd = dos_open_read(name);
  if (fd < 0) return "";
  std::string text = read_descriptor_text(fd, max);
  ::close(fd);
  return text;
}

std::string find_here_or_on_path(std::string_view name) {
  char cwd[PATH_MAX];
  if (const auto here = find_file(name)) return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + here->name : here->name;
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/" + std::string(name);
      if (file_exists(candidate)) return dos_path(candidate);
    }
    start = end + 1;
  }
  // Installed as a package puts it: beside the program's folder, in share/scrivo.
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string folder(exe, static_cast<std::size_t>(n));  // PREFIX/bin/scrivo
  folder.erase(folder.find_last_of('/'));
  folder.erase(folder.find_last_of('/') + 1);
  const std::string installed = folder + "share/scrivo/" + std::string(name);
  return file_exists(installed) ? installed : "";
}
