// A UTF-8 caller's bytes, fed one at a time as the key input takes them, and the decoder on
// the same bytes: no key is 0, the keys are exactly the well-formed characters among the
// bytes, and the code page 437 form is no longer than what came in and reads back as
// well-formed UTF-8.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/call.h"
#include "comm/keys.h"
#include "base/utf8.h"
#include "text/columns.h"
#include "text/cp437.h"
#include "fuzz_check.h"

static std::string keys_of(const std::string& bytes) {
  call = Call{};
  std::string keys;
  for (const char b : bytes)
    if (const uint32_t k = utf8_key(static_cast<uint8_t>(b))) append_utf8(keys, k);
  return keys;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string keys = keys_of(bytes);
  std::string chars;  // the well-formed characters, one at a time
  for (std::size_t i = 0; i < bytes.size();) {
    uint32_t cp = 0;
    if (next_utf8_char(bytes, i, cp) && cp != 0) append_utf8(chars, cp);
  }
  FUZZ_CHECK(keys == chars);
  const std::string decoded = utf8_to_cp437(bytes);
  FUZZ_CHECK(decoded.size() <= bytes.size());
  const std::string again = cp437_to_utf8(decoded);
  const bool ascii = std::all_of(again.begin(), again.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  FUZZ_CHECK(ascii || is_utf8_text(again));
  call = Call{};
  return 0;
}
