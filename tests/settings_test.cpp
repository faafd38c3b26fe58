// The switches, the help exits and the start-up steps up to the end time, run in-process with
// the local screen captured byte for byte.
#include "support/test_text.h"

#include <algorithm>

#include "shell/settings.h"
#include "shell/startup.h"
#include "support/session.h"

namespace {

// check is a plain function pointer, so its lambdas cannot capture anything; they read the result
// from the global call.
struct SwitchCase {
  const char* name;
  std::vector<std::string> switches;
  void (*check)();
};

class Switches : public testing::TestWithParam<SwitchCase> {};

// Values are cut to the width of their field, not refused: -W300 leaves 300 - 256 = 44, -B70000
// leaves 70000 - 65536 = 4464, and -S65536 leaves 0, which is still restricted. -T counts minutes
// unless an s follows, so -T40000000 is 2400000000 seconds, which wraps to 2400000000 - 4294967296
// = -1894967296. For -Z a plain 0 means the maximum, yet 65537 wraps to 1.
const SwitchCase SWITCH_CASES[] = {
    {"Defaults", {}, [] {
       EXPECT_TRUE(call.settings.restricted);
       EXPECT_EQ(call.settings.graphics, 0);
       EXPECT_EQ(call.settings.screen_length, 24);
       EXPECT_EQ(call.settings.width, 80);
       EXPECT_EQ(call.settings.comm_port, 0);
       EXPECT_EQ(call.settings.baud, 0);
       EXPECT_FALSE(call.settings.no_timeslice);
       EXPECT_EQ(call.settings.video_method, 0);
       EXPECT_EQ(call.settings.max_lines, 65535);
       // The end time is in seconds: 30 minutes times 60.
       EXPECT_EQ(call.settings.end_time, 1800);
     }},
    {"SAloneStaysRestricted", {"-S"}, [] { EXPECT_TRUE(call.settings.restricted); }},
    {"S0StaysRestricted", {"-S0"}, [] { EXPECT_TRUE(call.settings.restricted); }},
    {"S1Lifts", {"-S1"}, [] { EXPECT_FALSE(call.settings.restricted); }},
    {"S2Lifts", {"-s2"}, [] { EXPECT_FALSE(call.settings.restricted); }},
    {"S65536IsZeroIn16Bits", {"-S65536"}, [] { EXPECT_TRUE(call.settings.restricted); }},
    {"W300KeepsLow8Bits", {"-W300"}, [] { EXPECT_EQ(call.settings.width, 44); }},
    {"W20", {"-W20"}, [] { EXPECT_EQ(call.settings.width, 20); }},
    {"Z0IsMaximum", {"-Z0"}, [] { EXPECT_EQ(call.settings.max_lines, 65535); }},
    {"UNamesAsSynchronetGivesThem", {"-Uutf-8"}, [] { EXPECT_EQ(call.settings.charset, 1); }},
    {"UUtf8", {"-UUTF8"}, [] { EXPECT_EQ(call.settings.charset, 1); }},
    {"UCp437", {"-Ucp437"}, [] { EXPECT_EQ(call.settings.charset, 0); }},
    {"UUsAsciiIsCodePage437", {"-Uus-ascii"}, [] { EXPECT_EQ(call.settings.charset, 0); }},
    {"UAutoAsks", {"-Uauto"}, [] { EXPECT_EQ(call.settings.charset, 2); }},
    {"U2Asks", {"-U2"}, [] { EXPECT_EQ(call.settings.charset, 2); }},
    {"N12", {"-N12"}, [] { EXPECT_EQ(call.settings.node, 12); }},
    {"NOutOfRangeIsNone", {"-N100000"}, [] { EXPECT_EQ(call.settings.node, 0); }},
    {"Z1", {"-Z1"}, [] { EXPECT_EQ(call.settings.max_lines, 1); }},
    {"Z65537WrapsTo1", {"-Z65537"}, [] { EXPECT_EQ(call.settings.max_lines, 1); }},
    {"MWithText", {"-Mxyz"}, [] { EXPECT_TRUE(call.settings.no_timeslice); }},
    {"TMinutes", {"-T5"}, [] { EXPECT_EQ(call.settings.end_time, 300); }},
    {"TNegative", {"-T-2"}, [] { EXPECT_EQ(call.settings.end_time, -120); }},
    {"TWrapsIn32Bits", {"-T40000000"}, [] { EXPECT_EQ(call.settings.end_time, -1894967296); }},
    {"AtolSkipsSpaceAndStopsAtNonDigit", {"-L 30x9"}, [] { EXPECT_EQ(call.settings.screen_length, 30); }},
    {"NoDigitsGiveZero", {"-Gabc"}, [] { EXPECT_EQ(call.settings.graphics, 0); }},
    {"B", {"-B38400", "-C1", "-V1", "-G1"}, [] {
       // Several switches on one command line each set their own field without disturbing the
       // others.
       EXPECT_EQ(call.settings.baud, 38400);
       EXPECT_EQ(call.settings.comm_port, 1);
       EXPECT_EQ(call.settings.video_method, 1);
       EXPECT_EQ(call.settings.graphics, 1);
     }},
    {"B70000KeepsLow16Bits", {"-B70000"}, [] { EXPECT_EQ(call.settings.baud, 4464); }},
    {"LaterSwitchWins", {"-L10", "-l12"}, [] { EXPECT_EQ(call.settings.screen_length, 12); }},
    {"TSeconds", {"-T90s"}, [] { EXPECT_EQ(call.settings.end_time, 90); }},
    {"TSecondsUpperCase", {"-T600S"}, [] { EXPECT_EQ(call.settings.end_time, 600); }},
    {"CLinkAddress", {"-Ctelnet:fd:5"}, [] {
       // A -C value that does not begin with a digit is kept whole as the link, and the port keeps
       // its default of 0.
       EXPECT_EQ(call.settings.link.view(), "telnet:fd:5");
       EXPECT_EQ(call.settings.comm_port, 0);
     }},
    {"CStdio", {"-Cstdio"}, [] { EXPECT_EQ(call.settings.link.view(), "stdio"); }},
    {"CNumberStaysAPort", {"-C2x"}, [] {
       // A leading digit makes it a port: the number is read up to the x, and no link is stored.
       EXPECT_EQ(call.settings.comm_port, 2);
       EXPECT_TRUE(call.settings.link.empty());
     }},
};

TEST_P(Switches, Apply) {
  std::string local;
  fresh_program(&local);
  std::vector<char*> argv;
  std::string prog = "scrivo", file = "MSG";
  argv.push_back(prog.data());
  argv.push_back(file.data());
  // argv points into these strings, so they are a modifiable copy of the parameter that outlives
  // the parse, and the vector must not grow once the pointers are taken.
  std::vector<std::string> sw = GetParam().switches;
  for (auto& s : sw) argv.push_back(s.data());
  // parse_command_line is called alone here, without the rest of the start-up, so the checks see
  // the values as parsed. That is why -W20 is still 20 in this table.
  EXPECT_EQ(parse_command_line(static_cast<int>(argv.size()), argv.data()), 1);
  GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(Table, Switches, testing::ValuesIn(SWITCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Built from the program's own constants, so the tests that compare output byte for byte hold
// whatever the build date.
std::string banner() {
  return std::string("\n\x1b[0;1;37m") + BANNER_PRODUCT_LINE + "\nCompiled: " + BUILD_DATE + "  " + BUILD_TIME +
         "\x1b[0m\n";
}

TEST(StartUp, NoArgumentShowsBannerAndMustPassAndExits3) {
  std::string local;
  fresh_program(&local);
  EXPECT_EQ(run_scrivo({}), 3);
  // The whole output is compared, so nothing may be printed before the banner or after the help
  // hint.
  EXPECT_EQ(local, banner() + "\nMust pass filename as first argument\nScrivo -H for help\n");
}

TEST(StartUp, HelpInTheFileNamePositionExits0) {
  for (const char* h : {"-h", "-H"}) {
    std::string local;
    fresh_program(&local);
    // Help ends the run before -Q is looked at; otherwise the exact comparison below would fail on
    // an unknown switch message.
    EXPECT_EQ(run_scrivo({h, "-Q"}), 0) << h;
    EXPECT_EQ(local, banner() + HELP_TEXT) << h;
  }
}

TEST(StartUp, HelpAmongTheSwitchesAfterTheEarlierOnesApplied) {
  std::string local;
  fresh_program(&local);
  // Arguments are taken from left to right. -L10 is applied and x is reported, then -h prints the
  // help and ends the run with 0, so -Q is not reported and -L12 does not replace the 10.
  EXPECT_EQ(run_scrivo({"msg", "-L10", "x", "-h", "-Q", "-L12"}), 0);
  EXPECT_EQ(call.settings.screen_length, 10);
  EXPECT_EQ(local, banner() + "\n\aInvalid switch `x' -- use '-' prefix\n" + HELP_TEXT);
}

TEST(StartUp, HelpTextWordForWord) {
  // The text is written out here in full, since comparing HELP_TEXT with itself elsewhere would
  // not notice a changed word.
  EXPECT_STREQ(HELP_TEXT,
               "\nCommand Line Arguments:\n\nFirst argument always filename\n-S<#> Secure mode (default 0, not "
               "secure)\n-G<#> Graphics (default 0, none)\n-L<#> Length (default 24)\n-W<#> Width (default "
               "80)\n-C<#> Commport (default 0 (COM1))\n-B<#> Baudrate (default 0 (local))\n-M    No multitasker "
               "timeslicing\n-T<#> Time (default 30 mins)\n-V<#> Videomethod (0 = direct, 1 = bios)\n-Z<#> "
               "Maximum#lines (default 65535)\n-H    This Help\n"
               "scrivo --help lists every switch\n");  // the one line added: where the rest are
}

TEST(StartUp, BadSwitchesAreReportedInOrderAndTheRestApply) {
  std::string local;
  fresh_program(&local);
  run_scrivo({"msg.txt", "abc", "-", "-Q5", "-L30", "-W20"});
  // Only the start of the output is checked, because the run goes on after the bad switches and
  // may print more.
  EXPECT_EQ(local.find(banner() + "\n\aInvalid switch `abc' -- use '-' prefix\n\nUnknown switch `-'\n\nUnknown switch `-Q5'\n"), 0u);
  // The file name is stored in upper case.
  EXPECT_STREQ(call.settings.message_file.c_str(), "MSG.TXT");
  EXPECT_EQ(call.settings.screen_length, 30);
  // The parser alone keeps 20, as the W20 case shows; the window rule is applied only in the full
  // start-up that run_scrivo goes through.
  EXPECT_EQ(call.settings.width, 80);  // below 32 becomes 80
}

TEST(StartUp, OverlongFileNameIsRefusedNotCut) {
  std::string local;
  fresh_program(&local);
  // 133 characters is one over the limit, and the exit code is the same 3 as for a missing file
  // name.
  EXPECT_EQ(run_scrivo({std::string(133, 'A')}), 3);
  EXPECT_THAT(local, testing::HasSubstr("\nFile name too long (at most 132 characters)\n"));
}

}  // namespace

namespace {

// One rule for the window, whatever told it: the switches stand (a width outside 32..80 is
// 80), any other source only where they said nothing, held to 32..80 columns and 255 rows.
TEST(WindowRule, EverySourceGoesThroughIt) {
  // Bit 0 of given stands for A, so W is bit 22 and L is bit 11. A drop file gives no columns, so
  // its cases pass 0 there.
  const struct {
    const char* name;
    uint32_t given;  // the switches given, by letter
    uint8_t width, length;  // before
    WindowSource source;
    int cols, rows;
    int width_after, length_after;
  } cases[] = {
      {"-W20 is 80", 1u << ('W' - 'A'), 20, 24, WindowSource::SWITCHES, 20, 24, 80, 24},
      {"-W81 is 80", 1u << ('W' - 'A'), 81, 24, WindowSource::SWITCHES, 81, 24, 80, 24},
      {"-W44 and -L0 stand", 1u << ('W' - 'A') | 1u << ('L' - 'A'), 44, 0, WindowSource::SWITCHES, 44, 0, 44, 0},
      {"a client's 25 columns", 0, 80, 24, WindowSource::CLIENT, 25, 30, 32, 30},
      {"a client's 200 by 300", 0, 80, 24, WindowSource::CLIENT, 200, 300, 80, 255},
      {"a client against -W and -L", 1u << ('W' - 'A') | 1u << ('L' - 'A'), 60, 20, WindowSource::CLIENT, 70, 40, 60, 20},
      {"a pty against -W only", 1u << ('W' - 'A'), 60, 24, WindowSource::LINE_TERMINAL, 120, 40, 60, 40},
      {"a cursor report of 0 rows", 0, 80, 24, WindowSource::CURSOR_REPORT, 50, 0, 50, 24},
      {"a drop file's 300 lines", 0, 80, 24, WindowSource::DROP_FILE, 0, 300, 80, 255},
      {"a drop file against -L", 1u << ('L' - 'A'), 80, 30, WindowSource::DROP_FILE, 0, 50, 80, 30},
  };
  for (const auto& c : cases) {
    SessionSettings s;
    // given has to be set before the call, since it decides whether width and length may be
    // replaced.
    s.given = c.given;
    s.width = c.width;
    s.screen_length = c.length;
    take_window(s, c.source, c.cols, c.rows);
    // Width and length are judged separately: with only -W given, a pty of 120 by 40 leaves the
    // width at 60 but sets the length to 40. A report of 0 rows leaves the length at 24.
    EXPECT_EQ(s.width, c.width_after) << c.name;
    EXPECT_EQ(s.screen_length, c.length_after) << c.name;
    // The window as reported, whatever the switches say; a switch or a drop file is no report.
    const bool report = c.source != WindowSource::SWITCHES && c.source != WindowSource::DROP_FILE;
    // The reported size has wider limits than the width in use: a client's 25 columns are recorded
    // as 25 while the width becomes 32, and 200 are recorded as 200 while the width stays 80. 0
    // stands for no report.
    EXPECT_EQ(s.window_cols, report && c.cols > 0 ? std::clamp(c.cols, 20, 255) : 0) << c.name;
    // Rows are recorded within 8 to 255, so 300 becomes 255, and they are recorded even where -L
    // keeps the length in use.
    EXPECT_EQ(s.window_rows, report && c.rows > 0 ? std::clamp(c.rows, 8, 255) : 0) << c.name;
  }
}

}  // namespace
