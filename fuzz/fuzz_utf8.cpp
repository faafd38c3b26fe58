// A UTF-8 caller's bytes, fed one at a time as the key input takes them, and the file decoder
// on the same bytes: no key is 0 and there are never more keys than bytes, the decoded text is
// no longer than what came in, and encoding it again gives well-formed UTF-8.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/call.h"
#include "comm/keys.h"
#include "text/cp437.h"
#include "fuzz_check.h"

static std::string keys_of(const std::string& bytes) {
  call = Call{};
  std::string keys;
  for (const char b : bytes)
    if (const uint8_t k = utf8_key(static_cast<uint8_t>(b))) keys += static_cast<char>(k);
  return keys;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string keys = keys_of(bytes);
  for (const char k : keys) FUZZ_CHECK(k != '\0');
  FUZZ_CHECK(keys.size() <= bytes.size());
  const std::string decoded = utf8_to_cp437(bytes);
  FUZZ_CHECK(decoded.size() <= bytes.size());
  const std::string again = cp437_to_utf8(decoded);
  const bool ascii = std::all_of(again.begin(), again.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  FUZZ_CHECK(ascii || is_utf8_text(again));
  call = Call{};
  return 0;
}
