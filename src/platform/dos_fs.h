// DOS file services on a Linux file system: names matched without regard to case, a
// backslash as a separator, and the directory search (find first / find next) with DOS
// wildcards over ordinary files, in name order, with sizes and DOS dates.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The path to use for a name the editor holds: backslashes become slashes, and each
// component that does not exist as written is matched against its directory without regard
// to case. A name that matches nothing comes back as written (a new file gets that name).
std::string dos_path(std::string_view name);

// Opens an existing ordinary file for reading (close-on-exec); -1 when it cannot be opened,
// also for a directory.
int dos_open_read(std::string_view name);
// Deletes a file; false when it could not (a missing file included).
bool dos_remove(std::string_view name);

// The DOS date and time words of a time stamp, in local time.
uint16_t dos_date(std::time_t t);
uint16_t dos_time(std::time_t t);

// True when name matches the DOS wildcard pattern, without regard to case.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

struct DosFindEntry {
  std::string name;  // as stored on disk
  uint64_t size = 0;
  uint16_t date = 0;
  uint16_t time = 0;
};

// A directory search in progress: every match is collected at find first, in name order.
struct DosFind {
  std::vector<DosFindEntry> matches;
  std::size_t next = 0;
  DosFindEntry found;  // the entry the last successful call returned
};

bool dos_find_first(std::string_view mask, DosFind& search);
bool dos_find_next(DosFind& search);

// The ordinary file a directory search for name finds (its name, size and date), if any.
std::optional<DosFindEntry> find_file(std::string_view name);
// A whole ordinary file, at most max bytes of it; empty when it cannot be read.
std::string read_file_text(std::string_view name, std::size_t max);
// What an open descriptor gives up to its end, at most max bytes.
std::string read_descriptor_text(int fd, std::size_t max);
// True when a directory search for name finds an ordinary file.
bool file_exists(std::string_view name);

// A file by its name: in the current folder (any case), else in the first folder along PATH
// that has it, else in share/scrivo beside the program's folder (where the package installs
// it); its full path, "" when it is nowhere.
std::string find_here_or_on_path(std::string_view name);
