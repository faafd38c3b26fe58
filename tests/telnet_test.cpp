// Telnet framing: every input is also fed split at every point, and must decode the same.
#include "support/test_text.h"

#include "platform/telnet.h"

namespace {

const std::string IAC = "\xff", WILL = "\xfb", WONT = "\xfc", DO = "\xfd", DONT = "\xfe", SB = "\xfa", SE = "\xf0";
const std::string ECHO = "\x01", SGA = "\x03", TTYPE = "\x18", NAWS = "\x1f";

struct TelnetCase {
  const char* name;
  std::string in;
  std::string data;
  std::string replies;
};

class Telnet : public testing::TestWithParam<TelnetCase> {};

TEST_P(Telnet, DecodesAtEverySplit) {
  const TelnetCase& c = GetParam();
  for (std::size_t split = 0; split <= c.in.size(); ++split) {
    TelnetDecoder d;
    d.greeting();
    std::string data, replies;
    d.feed(c.in.substr(0, split), data, replies);
    d.feed(c.in.substr(split), data, replies);
    EXPECT_EQ(data, c.data) << "split at " << split;
    EXPECT_EQ(replies, c.replies) << "split at " << split;
  }
}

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
    {"ClientOffersRefusedOnce", IAC + WILL + NAWS + IAC + WILL + NAWS, "", IAC + DONT + NAWS},
    {"DontEchoTurnsItOffOnce", IAC + DONT + ECHO + IAC + DONT + ECHO, "", IAC + WONT + ECHO},
    {"DoEchoAfterDontTurnsItBackOn", IAC + DONT + ECHO + IAC + DO + ECHO, "", IAC + WONT + ECHO + IAC + WILL + ECHO},
    {"WontSgaAnswered", IAC + WONT + SGA, "", IAC + DONT + SGA},
};
INSTANTIATE_TEST_SUITE_P(Table, Telnet, testing::ValuesIn(TELNET_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TelnetEncode, DoublesIac) {
  std::string out;
  telnet_encode("a\xff" "b\xff", out);
  EXPECT_EQ(out, "a\xff\xff" "b\xff\xff");
}

TEST(TelnetGreeting, CharacterMode) {
  TelnetDecoder d;
  EXPECT_EQ(d.greeting(), IAC + WILL + ECHO + IAC + WILL + SGA + IAC + DO + SGA);
}

}  // namespace
