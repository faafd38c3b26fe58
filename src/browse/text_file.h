// A file shown to the caller, a line at a time, as text: UTF-8 when the file is well-formed
// UTF-8, else code page 437 (decoded, so that every caller gets each character in his own
// charset).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos_stream.h"

class TextFileLines {
 public:
  // The charset is judged from the file's start.
  TextFileLines(DosStream& file, std::string_view name);
  // As DosStream::get_line, as UTF-8: the next line with its line feed, or as much of it as
  // fills max_columns columns (the rest comes next); false at the end of the file. A line is
  // never cut inside a character. Its controls come as the code page's glyphs for them
  // (with_control_glyphs): the file is shown, never obeyed.
  bool next(std::string& out, std::size_t max_columns);
  bool utf8() const { return utf8_; }

 private:
  bool next_as_stored(std::string& out, std::size_t max_columns);
  DosStream& file_;
  bool utf8_ = false;
};
