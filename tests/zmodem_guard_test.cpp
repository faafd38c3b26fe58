// The ZMODEM guard after an upload that did not succeed: what lrzsz's sz sends (captured from
// a real sz naming its file in full, refused, retrying and giving up) is taken out of the
// caller's bytes, however it is cut into reads; the caller's own typing passes as it came.
#include "support/test_text.h"

#include "platform/zmodem_guard.h"

namespace {

// Literals that hold NULs: their whole bytes.
template <std::size_t N>
std::string bytes_of(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

const std::string ZRQINIT = "rz\r**\x18" "B00000000000000\r\x8a\x11";
const std::string ZFILE = bytes_of("*\x18" "C\x04\x00\x00\x00\x01Ka\xa5" "D/tmp/zx/offline.txt\x00" "6 15316426645 100644 0 1 6\x00\x18k|\xec[\x87\x11");
const std::string CANCEL = std::string(10, '\x18') + std::string(10, '\b');
// A ZDATA frame whose data holds escaped bytes and a ZCRCG before its ZCRCE.
const std::string ZDATA = bytes_of("*\x18" "A\x0a\x00\x00\x00\x00\x12\x34" "Hello\x18" "X there\x18" "i\x01\x02" "more text S\x18" "h\x03\x04");

std::string guarded(const std::vector<std::pair<int64_t, std::string>>& reads) {
  ZmodemGuard guard;
  guard.arm(0);
  std::string rx;
  for (const auto& [at, bytes] : reads) guard.feed(bytes, rx, 0, at);
  return rx;
}

TEST(ZmodemGuard, ASendersFramesAreNeverTyped) {
  const struct {
    const char* name;
    std::vector<std::pair<int64_t, std::string>> reads;
    std::string typed;
  } cases[] = {
      {"the retried file frame at 5 s, the cancel at 65 s, typing between",
       {{5000, ZFILE}, {6000, "Hello*there"}, {65000, CANCEL}, {66000, "C"}}, "Hello*thereC"},
      {"a sender's start and its data frames", {{100, ZRQINIT + ZDATA + "typed"}}, "typed"},
      {"a frame cut into one-byte reads", {}, "ok"},
      {"ZPADs cut off from their header in the read before", {{10, "x*"}, {11, ZFILE.substr(1) + "y"}}, "xy"},
      {"a caller's own stars and a lone Ctrl-X", {{10, "a ** b\x18 c"}}, "a ** b c"},
      {"after 70 s with nothing, bytes are the caller's again", {{1000, ZFILE}, {72000, "\x18" "C!"}}, "\x18" "C!"},
  };
  for (const auto& c : cases) {
    if (std::string(c.name) == "a frame cut into one-byte reads") {
      std::vector<std::pair<int64_t, std::string>> reads;
      for (const char b : ZRQINIT + ZFILE + ZDATA + CANCEL + "ok") reads.push_back({5000, std::string(1, b)});
      EXPECT_EQ(guarded(reads), c.typed) << c.name;
      continue;
    }
    EXPECT_EQ(guarded(c.reads), c.typed) << c.name;
  }
  // Unarmed, nothing is taken out.
  ZmodemGuard idle;
  std::string rx;
  idle.feed(ZFILE, rx, 0, 0);
  EXPECT_EQ(rx, ZFILE);
  // A ZPAD the program has already read stays read; only unread ones are taken back.
  ZmodemGuard guard;
  guard.arm(0);
  std::string line;
  guard.feed("ab*", line, 0, 10);
  guard.feed(ZFILE.substr(1), line, 3, 10);
  EXPECT_EQ(line, "ab*");
}

}  // namespace
