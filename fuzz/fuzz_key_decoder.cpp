// The terminal key decoder fed bytes with times that move forward: every key it gives is a
// plain character or an extended key with a scan code, and a pending ESC always resolves.
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder d;
  std::vector<DosKey> out;
  int64_t now = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 1 < size) {  // 0xFF n: n * 10 ms pass
      now += data[++i] * 10;
      d.expire(now, out);
      continue;
    }
    d.feed(data[i], now, out);
    FUZZ_CHECK(d.deadline_ms() < 0 || d.deadline_ms() >= now);
  }
  d.expire(now + ESC_ALONE_MS, out);
  FUZZ_CHECK(d.deadline_ms() < 0);
  for (const DosKey& k : out) FUZZ_CHECK((k.ch != 0) != (k.scan != 0));
  return 0;
}
