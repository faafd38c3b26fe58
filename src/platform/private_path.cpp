// Ownership and mode checks before a path is trusted.
#include "platform/private_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string why_not_private(const std::string& path, PathKind kind, bool root_may_own) {
  struct stat st;
  // lstat looks at the path itself; stat would follow a link, and the symbolic link test below
  // could never match.
  if (lstat(path.c_str(), &st) != 0) return path + ": " + std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return path + " is a symbolic link";
  const bool right_kind = kind == PathKind::FOLDER ? S_ISDIR(st.st_mode)
                          : kind == PathKind::SOCKET ? S_ISSOCK(st.st_mode)
                                                     : S_ISREG(st.st_mode);
  if (!right_kind)
    return path + " is not a " + (kind == PathKind::FOLDER ? "folder" : kind == PathKind::SOCKET ? "socket" : "file");
  // The effective user counts, not the one who started the program.
  if (st.st_uid != geteuid() && !(root_may_own && st.st_uid == 0)) return path + " is owned by another user";
  // Only write bits matter: mode 0755 passes, 0775 does not, and reading by others is no obstacle.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return path + " can be written by others";
  return "";
}
