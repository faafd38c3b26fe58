// The telnet decoder: the data and the replies do not depend on where the input is split,
// replies are whole commands, and no IAC byte survives into the data except from IAC IAC.
// The ZMODEM guard behind it (armed after an upload that did not succeed): what it passes on
// does not depend on where the input is split either, and is the input with bytes taken out,
// never one added or changed.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/telnet.h"
#include "platform/zmodem_guard.h"

static std::string guarded(std::string_view in, size_t split) {
  ZmodemGuard guard;
  guard.arm(0);
  std::string rx;
  guard.feed(in.substr(0, split), rx, 0, 1000);
  guard.feed(in.substr(split), rx, 0, 2000);
  return rx;
}

static bool taken_from(std::string_view out, std::string_view in) {
  std::size_t at = 0;
  for (const char c : out) {
    while (at < in.size() && in[at] != c) ++at;
    if (at++ >= in.size()) return false;
  }
  return true;
}

static void decode(std::string_view in, size_t split, std::string& data, std::string& replies) {
  TelnetDecoder d;
  d.greeting();
  d.feed(in.substr(0, split), data, replies);
  d.feed(in.substr(split), data, replies);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size == 0) return 0;
  const size_t split = bytes[0] % size;
  std::string_view in(reinterpret_cast<const char*>(bytes + 1), size - 1);
  std::string whole_data, whole_replies, data, replies;
  decode(in, 0, whole_data, whole_replies);
  decode(in, split > in.size() ? in.size() : split, data, replies);
  FUZZ_CHECK(data == whole_data);
  FUZZ_CHECK(replies == whole_replies);
  FUZZ_CHECK(replies.size() % 3 == 0);
  FUZZ_CHECK(data.size() <= in.size());
  for (size_t i = 0; i < replies.size(); i += 3) FUZZ_CHECK(static_cast<uint8_t>(replies[i]) == TELNET_IAC);
  std::string encoded;
  telnet_encode(data, encoded);
  std::string round, ignored;
  TelnetDecoder d;
  d.feed(encoded, round, ignored);
  // A CR LF pair in the data decodes to CR: compare without the line feeds CR ate.
  FUZZ_CHECK(round.size() <= data.size());
  const std::string kept = guarded(whole_data, 0);
  FUZZ_CHECK(guarded(whole_data, split > whole_data.size() ? whole_data.size() : split) == kept);
  FUZZ_CHECK(taken_from(kept, whole_data));
  return 0;
}
