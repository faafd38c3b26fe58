// Telnet framing: every input is also fed split at every point, and must decode the same.
#include "support/test_text.h"

#include "platform/telnet.h"

namespace {

// Kept as strings, not chars, so that a case can join them with +. Separate names also keep a hex
// escape from running into a letter or digit that follows it.
const std::string IAC = "\xff", WILL = "\xfb", WONT = "\xfc", DO = "\xfd", DONT = "\xfe", SB = "\xfa", SE = "\xf0";
// Option 0 needs the count constructor: a string made from the literal "\0" alone would be empty,
// as its length stops at the first NUL.
const std::string BINARY = std::string(1, '\0'), ECHO = "\x01", SGA = "\x03", TTYPE = "\x18", NAWS = "\x1f",
                  LINEMODE = "\x22";

struct TelnetCase {
  const char* name;
  std::string in;
  std::string data;
  // What the decoder answers after its greeting; the greeting's own bytes are not counted.
  std::string replies;
};

class Telnet : public testing::TestWithParam<TelnetCase> {};

TEST_P(Telnet, DecodesAtEverySplit) {
  const TelnetCase& c = GetParam();
  // Both ends are included, so one piece is empty at the first and last split. The four bytes of
  // a, IAC, IAC, b give five runs, and split 2 parts the IAC pair.
  for (std::size_t split = 0; split <= c.in.size(); ++split) {
    TelnetDecoder d;
    // The offers go out first, because the table expects a client's answers to them to draw no
    // reply.
    d.greeting();
    std::string data, replies;
    // Both calls share the same two strings, so feed must append to them: "hello" split at 2 has
    // to end as "he" plus "llo".
    d.feed(c.in.substr(0, split), data, replies);
    d.feed(c.in.substr(split), data, replies);
    EXPECT_EQ(data, c.data) << "split at " << split;
    EXPECT_EQ(replies, c.replies) << "split at " << split;
  }
}

// Built at start-up from the constants above, so it must stay below them. In CrCrLf the first CR
// stands alone and the second takes the LF with it, leaving two CRs.
const TelnetCase TELNET_CASES[] = {
    {"PlainText", "hello", "hello", ""},
    {"DoubledIacIsOneByte", "a" + IAC + IAC + "b", "a\xff" "b", ""},
    {"CrLfIsCr", "line\r\nnext", "line\rnext", ""},
    {"CrNulIsCr", std::string("x\r\0y", 4), "x\ry", ""},
    {"CrCrLf", "\r\r\n", "\r\r", ""},
    {"LoneCrStays", "a\rb", "a\rb", ""},
    {"NopAndGaDropped", "a" + IAC + "\xf1" + IAC + "\xf9" + "b", "ab", ""},
    {"SubnegotiationRemoved", "a" + IAC + SB + TTYPE + "\x00xterm" + IAC + SE + "b", "ab", ""},
    {"IacIacInsideSubnegotiation", IAC + SB + NAWS + IAC + IAC + "\x00\x50" + IAC + SE + "z", "z", ""},
    {"AnswersToOurOwnOffersAreNotRepeated", IAC + DO + ECHO + IAC + DO + SGA + IAC + WILL + SGA + "k", "k", ""},
    {"UnknownOptionRefusedOnce", IAC + DO + TTYPE + IAC + DO + TTYPE, "", IAC + WONT + TTYPE},
    {"ClientOffersRefusedOnce", IAC + WILL + LINEMODE + IAC + WILL + LINEMODE, "", IAC + DONT + LINEMODE},
    {"AnswersToBinaryAndNawsAreNotRepeated", IAC + DO + BINARY + IAC + WILL + BINARY + IAC + WILL + NAWS + "k", "k", ""},
    {"AClientRefusingBinaryStillTypes", IAC + WONT + BINARY + IAC + DONT + BINARY + "k\xe9",  "k\xe9",
     IAC + DONT + BINARY + IAC + WONT + BINARY},
    {"DontEchoTurnsItOffOnce", IAC + DONT + ECHO + IAC + DONT + ECHO, "", IAC + WONT + ECHO},
    {"DoEchoAfterDontTurnsItBackOn", IAC + DONT + ECHO + IAC + DO + ECHO, "", IAC + WONT + ECHO + IAC + WILL + ECHO},
    {"WontSgaAnswered", IAC + WONT + SGA, "", IAC + DONT + SGA},
};
// GoogleTest makes these part of the test's name, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Table, Telnet, testing::ValuesIn(TELNET_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TelnetEncode, DoublesIac) {
  std::string out;
  // The literal is in two pieces because b is a hex digit and would join the escape. Four bytes
  // become six.
  telnet_encode("a\xff" "b\xff", out);
  EXPECT_EQ(out, "a\xff\xff" "b\xff\xff");
}

TEST(TelnetGreeting, CharacterModeEightBitsAndTheWindowAsked) {
  TelnetDecoder d;
  // Compares the exact order too: six commands of three bytes each.
  EXPECT_EQ(d.greeting(), IAC + WILL + ECHO + IAC + WILL + SGA + IAC + DO + SGA + IAC + WILL + BINARY + IAC + DO + BINARY +
                              IAC + DO + NAWS);
}

// The client's window, from NAWS, at every split; a doubled IAC is a 255; 0 by 0 and
// malformed reports are none; the latest report wins, and is taken once.
TEST(TelnetWindow, NawsReportsTheSize) {
  // Adds the framing only; a 255 in the size must already be doubled by the case.
  const auto naws = [](std::string size) { return IAC + SB + NAWS + size + IAC + SE; };
  const struct {
    const char* name;
    std::string in;
    bool reported;
    // Each is sent as two bytes, high byte first: 01 00 is 256 and 00 19 is 25.
    int cols, rows;
  } cases[] = {
      {"80 by 25", naws(std::string("\0\x50\0\x19", 4)), true, 80, 25},
      {"255 columns, IAC doubled", naws(std::string("\0\xff\xff\0\x30", 5)), true, 255, 48},
      {"wide", naws(std::string("\x01\x00\0\x19", 4)), true, 256, 25},
      {"0 by 0", naws(std::string("\0\0\0\0", 4)), false, 0, 0},
      {"short", naws(std::string("\0\x50", 2)), false, 0, 0},
      {"another option", IAC + SB + TTYPE + std::string("\0\x50\0\x19", 4) + IAC + SE, false, 0, 0},
      {"the latest wins", naws(std::string("\0\x50\0\x19", 4)) + naws(std::string("\0\x28\0\x10", 4)), true, 40, 16},
  };
  for (const auto& c : cases)
    for (std::size_t split = 0; split <= c.in.size(); ++split) {
      TelnetDecoder d;
      d.greeting();
      std::string data, replies;
      d.feed(c.in.substr(0, split), data, replies);
      d.feed(c.in.substr(split), data, replies);
      // Start at 0, the value expected when nothing is reported.
      int cols = 0, rows = 0;
      EXPECT_EQ(d.take_window(cols, rows), c.reported) << c.name << " split " << split;
      EXPECT_EQ(cols, c.cols) << c.name;
      EXPECT_EQ(rows, c.rows) << c.name;
      EXPECT_FALSE(d.take_window(cols, rows)) << c.name;  // once
    }
}

}  // namespace
