// The SysOp's terminal keys as DOS keys, fed byte by byte; the local keyboard's end.
#include "support/test_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "platform/console_device.h"
#include "platform/key_decoder.h"
#include "platform/local_keyboard.h"
#include "platform/wait.h"
#include "support/session.h"

namespace {

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<DosKey> keys;
};

DosKey ch(uint32_t c) { return DosKey{c, 0}; }
DosKey ext(uint8_t s) { return DosKey{0, s}; }

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, Decode) {
  KeyDecoder d;
  std::vector<DosKey> out;
  for (const char c : GetParam().bytes) d.feed(static_cast<uint8_t>(c), 0, out);
  d.expire(1000, out);
  EXPECT_EQ(out.size(), GetParam().keys.size());
  for (std::size_t i = 0; i < std::min(out.size(), GetParam().keys.size()); ++i) {
    EXPECT_EQ(out[i].ch, GetParam().keys[i].ch) << i;
    EXPECT_EQ(out[i].scan, GetParam().keys[i].scan) << i;
  }
}

const KeyCase KEY_CASES[] = {
    {"Plain", "ab\r", {ch('a'), ch('b'), ch('\r')}},
    {"ArrowsXterm", "\x1b[A\x1b[B\x1b[C\x1b[D", {ext(SCAN_UP), ext(SCAN_DOWN), ext(SCAN_RIGHT), ext(SCAN_LEFT)}},
    {"ArrowsApplicationMode", "\x1bOA\x1bOD", {ext(SCAN_UP), ext(SCAN_LEFT)}},
    {"HomeEndForms", "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1bOH\x1bOF",
     {ext(SCAN_HOME), ext(SCAN_END), ext(SCAN_HOME), ext(SCAN_END), ext(SCAN_HOME), ext(SCAN_END), ext(SCAN_HOME),
      ext(SCAN_END)}},
    {"InsDelPgUpPgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {ext(SCAN_INS), ext(SCAN_DEL), ext(SCAN_PGUP), ext(SCAN_PGDN)}},
    {"CtrlArrows", "\x1b[1;5D\x1b[1;5C\x1bOd\x1bOc",
     {ext(SCAN_CTRL_LEFT), ext(SCAN_CTRL_RIGHT), ext(SCAN_CTRL_LEFT), ext(SCAN_CTRL_RIGHT)}},
    {"ShiftArrowIsTheArrow", "\x1b[1;2C", {ext(SCAN_RIGHT)}},
    {"CtrlHomeCtrlEndForms", "\x1b[1;5H\x1b[1;5F\x1b[1;5~\x1b[4;5~\x1b[7^\x1b[8^",
     {ext(SCAN_CTRL_HOME), ext(SCAN_CTRL_END), ext(SCAN_CTRL_HOME), ext(SCAN_CTRL_END), ext(SCAN_CTRL_HOME),
      ext(SCAN_CTRL_END)}},
    {"ShiftEndIsEnd", "\x1b[1;2F\x1b[4;2~", {ext(SCAN_END), ext(SCAN_END)}},
    {"FunctionKeys", "\x1bOP\x1b[15~\x1b[24~\x1b[[A", {ext(0x3B), ext(0x3F), ext(0x86), ext(0x3B)}},
    {"AltLetters", "\x1bh\x1bJ\x1bx\x1b" "c", {ext(0x23), ext(0x24), ext(0x2D), ext(0x2E)}},
    {"LoneEscAfterTimeout", "\x1b", {ch(0x1B)}},
    {"EscEsc", "\x1b\x1b[A", {ch(0x1B), ext(SCAN_UP)}},
    {"AltDigitDropped", "\x1b" "1x", {ch('x')}},
    {"UnknownCsiDropped", "\x1b[99~\x1b[?1;2cz", {ch('z')}},
    {"Utf8Characters", "\xc3\xa9\xe2\x96\x92", {ch(0xE9), ch(0x2592)}},
    {"Utf8BeyondTheCodePageKept", "\xe2\x82\xac!", {ch(0x20AC), ch('!')}},
    {"Utf8C1ControlDropped", "\xc2\x9b!", {ch('!')}},
    {"BrokenUtf8", "\xc3z", {ch('z')}},
    {"NulDropped", std::string("a\0b", 3), {ch('a'), ch('b')}},
    // Found by fuzzing: an ESC ending a broken UTF-8 sequence keeps its own arrival time.
    {"EscAfterBrokenUtf8", "\xc3\x1b[A", {ext(SCAN_UP)}},
    {"UnfinishedSequenceDropped", "\x1b[1", {}},
    {"HugeParameterClamped", "\x1b[99999999999999~\x1b[A", {ext(SCAN_UP)}},
};
INSTANTIATE_TEST_SUITE_P(Table, Keys, testing::ValuesIn(KEY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoder, EscWaitsForItsSequenceUntilTheDeadline) {
  KeyDecoder d;
  std::vector<DosKey> out;
  d.feed(0x1B, 100, out);
  EXPECT_EQ(d.deadline_ms(), 100 + ESC_ALONE_MS);
  d.expire(100 + ESC_ALONE_MS - 1, out);
  EXPECT_TRUE(out.empty());
  d.feed('[', 120, out);
  d.feed('A', 130, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].scan, SCAN_UP);
  EXPECT_EQ(d.deadline_ms(), -1);
}

}  // namespace

// The local keyboard's end, read by the look a wait takes before it blocks (a millisecond
// after the caller last looked): the wait returns at once so that the end is seen. It used to
// block until the next thing due, a minute later, with no keyboard left to wake it.
TEST(LocalKeyboard, AnEndFirstSeenByAWaitEndsThatWaitAtOnce) {
  SimClock clock;
  set_clock_source(&clock);
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  const int screen = open("/dev/null", O_WRONLY);
  set_console_device(make_stream_console(screen, keys[0]));
  reset_local_keyboard();
  ASSERT_EQ(write(keys[1], "x", 1), 1);
  ASSERT_TRUE(local_key_waiting());
  EXPECT_EQ(local_key_read(), 'x');
  EXPECT_FALSE(local_keyboard_ended());  // looked at ms 0: nothing more yet
  close(keys[1]);
  clock.ms = 1;
  const auto start = std::chrono::steady_clock::now();
  wait_for_events(nullptr, WaitFor::INPUT, 5000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(local_keyboard_ended());
  set_console_device(nullptr);
  set_clock_source(nullptr);
  reset_local_keyboard();
  close(keys[0]);
  close(screen);
}
