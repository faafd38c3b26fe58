// Whether a folder or file is one that no one but us (or root) can have made or changed: the
// test for everything we are about to trust (a console socket, a drafts folder, a socket
// folder). A path that is a symbolic link, is owned by another user, or can be written by
// group or others is not private, whatever it points at.
#pragma once

#include <string>

enum class PathKind { FOLDER, SOCKET, FILE };

// Empty when path is private and of the kind asked for; otherwise why not, in words for the
// SysOp ("/run/x is owned by another user"). root_may_own: root's own files count as ours.
std::string why_not_private(const std::string& path, PathKind kind, bool root_may_own);
