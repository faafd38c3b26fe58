// Unix stream sockets at a path, for the SysOp's console socket: listening (mode 0600, a
// stale socket replaced, a live one or anything that is not a socket left alone) and
// connecting with a time limit.
#pragma once

#include <sys/types.h>

#include <string>

struct ListeningSocket {
  int fd = -1;
  dev_t dev = 0;  // the socket file made, so that only it is removed at the end
  ino_t ino = 0;
};

// Listens at path; fd -1 with the reason in why when it cannot.
ListeningSocket listen_unix(const std::string& path, std::string& why);
// Removes the socket file at path if it is still the one listen_unix made.
void remove_socket_file(const std::string& path, const ListeningSocket& made);
// Connects to the socket at path, waiting at most timeout_ms; -1 with the reason in why.
int connect_unix(const std::string& path, int timeout_ms, std::string& why);
// Whether the process at the other end runs as our user or as root.
bool peer_is_trusted(int fd);
