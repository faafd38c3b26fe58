// A bracketed paste: what the caller's terminal sends between "ESC [ 200 ~" and "ESC [ 201 ~"
// when the full screen has asked for it ("ESC [ ? 2004 h"). It is text, never keys. No I/O:
// the bytes come in one at a time, and the characters to put in come out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/colour_form.h"

// A paste is read to its close, however long. One that never closes (a terminal that lost the
// close, or "ESC [ 200 ~" typed by hand) ends after this long with nothing more from the line.
// At most PASTE_KEPT_MAX bytes of it are kept: more than any text holds, the rest read and
// dropped.
constexpr int PASTE_QUIET_MS = 500;
constexpr std::size_t PASTE_KEPT_MAX = 16 * 1024 * 1024;

class PasteReader {
 public:
  // One byte after "ESC [ 200 ~"; false once the paste is over (its close).
  bool feed(uint8_t byte);
  // What was pasted, as sent, every escape sequence in it taken out.
  const std::string& bytes() const { return bytes_; }
  bool closed() const { return closed_; }

 private:
  void keep(uint8_t byte) {
    if (bytes_.size() < PASTE_KEPT_MAX) bytes_.push_back(static_cast<char>(byte));
  }
  enum State : uint8_t { TEXT, ESCAPE, CSI };
  State state_ = TEXT;
  std::string params_;
  std::string bytes_;
  bool closed_ = false;
};

// The characters a paste puts in: decoded in the caller's charset (UTF-8, else code page 437;
// a malformed byte dropped), each line end (CR, LF, CR LF) as a CR, a tab as a space, a colour
// code of the call's form (a Ctrl-A or Ctrl-C and its character) as its two characters, a code
// of another form dropped whole, and every other control dropped.
std::u32string pasted_characters(std::string_view bytes, bool utf8, ColourForm form);
