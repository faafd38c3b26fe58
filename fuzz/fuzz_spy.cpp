// What a spy reads from a console socket, in pieces of any size, drawn on a terminal of any
// size: messages come out whole or not at all, a decoded frame draws without reading outside
// its cells, and nothing but escape sequences and glyphs reaches the terminal (no control byte
// but ESC; no byte above 7Fh on a terminal that is not UTF-8); a name or notice shown as text
// holds no control byte.
#include <cstdint>
#include <string>

#include "console/render.h"
#include "fuzz_check.h"
#include "platform/spy_protocol.h"
#include "platform/terminal_io.h"

static void check_terminal_bytes(const std::string& out, bool utf8) {
  for (const char c : out) {
    const auto b = static_cast<uint8_t>(c);
    FUZZ_CHECK(b >= 0x20 || b == 0x1B);
    FUZZ_CHECK(utf8 || b < 0x80);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int term_cols = 1 + data[0], term_rows = 1 + data[1];
  const bool utf8 = data[2] & 1;
  const std::size_t piece = 1 + (data[2] >> 1);
  SpyReader reader;
  Frame shown;
  bool have_shown = false;
  for (std::size_t at = 3; at < size; at += piece) {
    reader.feed(reinterpret_cast<const char*>(data + at), std::min(piece, size - at));
    char type;
    std::string payload;
    while (reader.next(type, payload)) {
      FUZZ_CHECK(payload.size() <= SPY_PAYLOAD_MAX);
      Frame f;
      bool bell;
      NodeInfo info;
      if (type == SPY_FRAME && decode_frame(payload, f, bell)) {
        FUZZ_CHECK(f.cells.size() == static_cast<std::size_t>(f.cols) * f.rows);
        Frame next = fit_to_rows(f, term_rows);
        std::string out;
        render_frame(have_shown ? &shown : nullptr, next, term_cols, term_rows, utf8, out);
        check_terminal_bytes(out, utf8);
        shown = std::move(next);
        have_shown = true;
      } else if (type == SPY_INFO && decode_info(payload, info)) {
        for (const char c : info.caller) FUZZ_CHECK(static_cast<uint8_t>(c) >= 0x20 && c != 0x7F);
      } else {
        for (const char c : terminal_safe_text(payload))
          FUZZ_CHECK(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F));
      }
    }
  }
  return 0;
}
