// A message the caller prepared offline, sent from his terminal by ZMODEM (U): lrzsz's rz
// receives it in a private folder of its own, its bytes carried between the caller's line
// (through the telnet framing where there is one) and rz, and the text goes in as a load.
// Nothing of it stays on disk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

constexpr std::size_t UPLOAD_MAX = 1024 * 1024;

// What a transfer came to.
struct UploadResult {
  bool over_limit = false;  // the received file passed UPLOAD_MAX while it came
  bool finished = false;    // rz ended by itself, with status (a waitpid status)
  int status = -1;
  bool received = false;    // rz left a file
  std::size_t bytes = 0;    // its size
  std::optional<std::string> text;  // its bytes, once read (at most UPLOAD_MAX + 1)
};
enum class UploadVerdict { TAKEN, OVER_LIMIT, INCOMPLETE, UNREADABLE, NOT_TEXT };
// Whether the file is taken, and else why not: over 1 MB, rz failed or left no file, the file
// could not be read, or it is not text.
UploadVerdict upload_verdict(const UploadResult& result);

void upload_message();
