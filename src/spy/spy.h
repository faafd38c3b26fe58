// `scrivo --spy PATH|FOLDER`: the SysOp's console of a running call, on this terminal. PATH
// is a call's console socket; a FOLDER's live nodes are listed to choose from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

// The SysOp's typed bytes on their way to the editor, without the detach key: Ctrl-] then q
// (or Q) detaches, Ctrl-] twice sends one Ctrl-], Ctrl-] then anything else sends both. The
// prefix may end one read and its key begin the next.
class DetachKey {
 public:
  // The bytes to send; after the detach key nothing more is taken.
  std::string pass(std::string_view typed);
  bool detached() const { return detached_; }

 private:
  bool after_prefix_ = false;
  bool detached_ = false;
};

// The shells this spy asked for: each Alt-J it sent (decoded as the editor decodes the keys)
// allows one shell within SHELL_ASKED_MS. A shell the editor asks for otherwise is refused.
class ShellRequests {
 public:
  static constexpr int64_t SHELL_ASKED_MS = 30000;
  void sent(std::string_view keys, int64_t now_ms);
  // Whether a shell may run now; takes one request.
  bool take(int64_t now_ms);

 private:
  KeyDecoder decoder_;
  std::vector<int64_t> asked_at_;
};

// The socket at path and its folder are ours or root's and no one else can write them;
// otherwise why not.
std::string why_not_trusted_socket(const std::string& path);

// argv[1] is "--spy". The exit status: 0 detached or the call ended, 1 refused or unreachable.
int spy_main(int argc, char** argv);
