// A bracketed paste: what the caller's terminal sends between "ESC [ 200 ~" and "ESC [ 201 ~"
// when the full screen has asked for it ("ESC [ ? 2004 h"). It is text, never keys. No I/O:
// the bytes come in one at a time, and the characters to put in come out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// An unclosed paste (a terminal that lost the close, or a caller's "ESC [ 200 ~" typed by
// hand) ends at this many bytes, or after this long with nothing more from the line.
constexpr std::size_t PASTE_MAX_BYTES = 4096;
constexpr int PASTE_QUIET_MS = 500;

class PasteReader {
 public:
  // One byte after "ESC [ 200 ~"; false once the paste is over (its close, or the room full).
  bool feed(uint8_t byte);
  // What was pasted, as sent, every escape sequence in it taken out.
  const std::string& bytes() const { return bytes_; }
  bool closed() const { return closed_; }

 private:
  enum State : uint8_t { TEXT, ESCAPE, CSI };
  State state_ = TEXT;
  std::string params_;
  std::string bytes_;
  bool closed_ = false;
};

// The characters a paste puts in: decoded in the caller's charset (UTF-8, else code page 437;
// a malformed byte dropped), each line end (CR, LF, CR LF) as a CR, a tab as a space, and
// every other control dropped.
std::u32string pasted_characters(std::string_view bytes, bool utf8);
