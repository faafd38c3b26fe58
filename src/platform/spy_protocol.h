// What the editor and a spy say to each other on the console socket, without I/O. Each
// message is a type byte, a 4-byte big-endian length and that many bytes.
//
//   editor → spy: INFO on every connection (node, caller, whether a spy is attached);
//                 FRAME, the whole screen; NOTICE, a text to show, then the editor closes;
//                 SHELL, run your shell (the message to show, the folder to start in);
//                 SHELL_STOP, end it now (the call is over).
//   spy → editor: ATTACH (nothing is sent to a connection that only asked for INFO);
//                 KEYS, the bytes the SysOp typed; SHELL_DONE, empty when the shell ran, else
//                 why it could not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/render.h"

enum SpyMessage : char {
  SPY_INFO = 'I', SPY_FRAME = 'F', SPY_NOTICE = 'N', SPY_SHELL = 'S', SPY_SHELL_STOP = 'X',
  SPY_ATTACH = 'A', SPY_KEYS = 'K', SPY_SHELL_DONE = 'D',
};

// The largest payload either side accepts: a 255 by 255 frame of four-byte characters with
// room to spare.
constexpr std::size_t SPY_PAYLOAD_MAX = 512 * 1024;

void append_spy_message(std::string& out, char type, std::string_view payload);

// Whole messages out of a byte stream that arrives in pieces.
class SpyReader {
 public:
  void feed(const char* data, std::size_t size);
  // The next whole message, if one has arrived. False as well once the stream is broken (a
  // length beyond SPY_PAYLOAD_MAX): see broken().
  bool next(char& type, std::string& payload);
  bool broken() const { return broken_; }

 private:
  std::string pending_;
  std::size_t start_ = 0;
  bool broken_ = false;
};

// A frame's payload: a bell flag, the size, the cursor, then a character (its UTF-8, or FFh
// for the second half of a wide one) and an attribute a cell, row by row.
std::string encode_frame(const Frame& frame, bool bell);
// False for anything but a well-formed frame of 1..255 columns and rows.
bool decode_frame(std::string_view payload, Frame& frame, bool& bell);

// The name a call's socket has in a unix-dir: folder: node<N>.sock for a numbered node,
// call<process>.sock for a call that no number named.
std::string console_socket_name(int node, int process);
// What such a name says; console is false for any other name.
struct ConsoleSocketName {
  bool console = false;
  bool numbered = false;
  int number = 0;  // the node's, or the process's
  std::string label() const { return (numbered ? "node " : "call ") + std::to_string(number); }
};
ConsoleSocketName parse_console_socket_name(const std::string& name);

struct NodeInfo {
  int node = 0;         // 0: not known
  std::string caller;   // the caller's name as the editor has it
  bool watched = false; // a spy is attached
};
std::string encode_info(const NodeInfo& info);
// False when the payload is not an INFO; the caller's name (code page 437) loses its control
// bytes.
bool decode_info(std::string_view payload, NodeInfo& info);
