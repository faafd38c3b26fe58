// send_text and its rules, called directly: line ends for the caller, BEL, colour, the drain
// below 4800, paging and the More prompt, and the time warning from inside print_fmt.
#include "support/test_text.h"

#include "base/exit.h"
#include "comm/caller_line.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "comm/status_line.h"
#include "comm/carrier.h"
#include "comm/watchdog.h"
#include "console/ansi.h"
#include "console/screen.h"
#include "shell/settings.h"
#include "support/session.h"

namespace {

// An LF goes out as CR LF even after a CR, so b CR LF becomes b CR CR LF; a CR with no LF after it
// gains one, so c CR d becomes c CR LF d.
TEST(SendText, LineEndsForTheCallerAndTheLocalScreenUnchanged) {
  Rig rig(true);
  send_text("a\nb\r\nc\rd\a");
  drain_line();
  EXPECT_EQ(rig.caller_bytes(), "a\r\nb\r\r\nc\r\nd\a");
  EXPECT_EQ(rig.local, "a\nb\r\nc\rd");  // no BEL for the SysOp
}

TEST(SendText, BellsOnlyReachTheCallerWithoutADrain) {
  // At 2400 baud a text of two or more ordinary characters is drained at once, so three BELs left
  // waiting show that they don't count towards the drain.
  Rig rig(true, 2400);
  send_text("\a\a\a");
  EXPECT_EQ(rig.caller_bytes(), "");  // still in the transmit buffer: no drain for it
  EXPECT_EQ(rig.local, "");
  drain_line();
  EXPECT_EQ(rig.caller_bytes(), "\a\a\a");
}

TEST(SendText, DrainBelow4800OnlyForTwoCharactersOrMore) {
  struct {
    uint16_t baud;
    const char* text;
    bool drained;
  } cases[] = {{2400, "ab", true}, {2400, "a", false}, {4799, "ab", true}, {4800, "ab", false}, {9600, "abc", false}};
  for (auto& c : cases) {
    Rig rig(true, c.baud);
    send_text(c.text);
    // There is no drain_line() here on purpose: bytes have arrived only if send_text drained the
    // line itself.
    EXPECT_EQ(rig.caller_bytes().empty(), !c.drained) << c.baud << " " << c.text;
  }
}

TEST(SendText, ColourOnlyWithGraphics) {
  Rig rig(true);
  send_color("\x1b[0;1;37m");
  drain_line();
  EXPECT_EQ(rig.caller_bytes(), "");
  EXPECT_EQ(rig.local, "");
  call.settings.graphics = 1;
  send_color("\x1b[0;1;37m");
  drain_line();
  EXPECT_EQ(rig.caller_bytes(), "\x1b[0;1;37m");
  // Bright (1) gives 0x08 and white foreground (37) gives 0x07 on black, together 0x0F.
  EXPECT_EQ(console.text_attr, 0x0F);
}

TEST(ClearScreen, FormFeedOrAnsiForTheCallerAlwaysAnsiLocally) {
  for (uint8_t graphics : {0, 1}) {
    Rig rig(true);
    call.settings.graphics = graphics;
    call.lines_sent = 9;
    clear_screen();
    drain_line();
    EXPECT_EQ(rig.caller_bytes(), graphics ? "\x1b[0m\x1b[2J" : "\x0c");
    EXPECT_EQ(rig.local, "\x1b[0m\x1b[2J");
    EXPECT_EQ(call.lines_sent, 0);
  }
}

// Calls of one line each until the More prompt shows; the prompt's answer is "n".
int calls_until_more(uint8_t screen_length, int limit) {
  // Returns the number of the call that brought the prompt, or 0 if none came within the limit.
  Rig rig;
  call.settings.screen_length = screen_length;
  rig.keys = "n";
  call.paging_mode = 1;
  for (int i = 1; i <= limit; ++i) {
    if (send_text("line\n") == 1) {
      EXPECT_THAT(rig.local, testing::HasSubstr("More? (Y-n) \b\b\b\b\b\b\b\b\b\b\b\b           \b\b\b\b\b\b\b\b\b\b\b\n"));
      EXPECT_EQ(call.paging_mode, 0);
      return i;
    }
  }
  return 0;
}

TEST(Paging, MorePromptAtScreenLengthMinusOne) {
  // The threshold is the screen length minus one: 24 gives 23, and 1 gives 0, which the first line
  // already reaches.
  EXPECT_EQ(calls_until_more(24, 100), 23);
  EXPECT_EQ(calls_until_more(1, 100), 1);
  EXPECT_EQ(calls_until_more(0, 1000), 0);  // the threshold is 65535
}

TEST(Paging, ScreenClearStartsAFreshPage) {
  Rig rig;
  call.paging_mode = 1;
  for (int i = 0; i < 20; ++i) send_text("x\n");
  send_text("\x1b[2J");
  // The call that carries the clear counts as the first of the new page, so the count is 1 and not
  // 21 or 0.
  EXPECT_EQ(call.lines_sent, 1);
}

TEST(Paging, YesAndEnterGoOnOtherKeysIgnored) {
  for (const char* answer : {"Y", "\r", "xqy"}) {
    Rig rig;
    rig.keys = answer;
    call.paging_mode = 1;
    // Length 2 makes the threshold 1, so a single line brings the prompt.
    call.settings.screen_length = 2;
    EXPECT_EQ(send_text("one\n"), 0) << answer;
    EXPECT_EQ(call.paging_mode, 1);
    EXPECT_EQ(call.lines_sent, 0);
  }
}

TEST(Paging, ModeZeroResetsModeTwoNeither) {
  Rig rig;
  call.lines_sent = 5;
  call.paging_mode = 2;
  send_text("a");
  EXPECT_EQ(call.lines_sent, 5);
  call.paging_mode = 0;
  send_text("a");
  EXPECT_EQ(call.lines_sent, 0);
}

TEST(TimeWarning, FromInsidePrintFmtLeavesTheOuterTextIntact) {
  Rig rig(true);
  // 100 seconds is under the two minutes at which warnings start, and 100 / 60 gives the 1 in the
  // text.
  call.settings.end_time = rig.clock.seconds() + 100;
  send_text("abc");  // the cursor stands at column 3 when the warning comes
  EXPECT_EQ(call.time_warned, 1);
  drain_line();
  EXPECT_EQ(rig.caller_bytes(), "\r\nWARNING: 1 minutes remaining for this call.\r\nabc");
  // With the flag still set the warning would not come a second time.
  call.time_warned = 0;
  print_fmt("%s|%d", "outer text", 42);
  drain_line();
  // Three blanks after the warning bring the caller back to column 3, where abc had ended. The
  // first warning is missing here because caller_bytes() returns only what came since the last
  // read.
  EXPECT_EQ(rig.caller_bytes(), "\r\nWARNING: 1 minutes remaining for this call.\r\n   outer text|42");
}

// Whole minutes, but under a minute is still one: time that is left is never "0 minutes".
TEST(TimeWarning, NamesWholeMinutes) {
  // 120 seconds is the boundary: two full minutes bring no warning, hence the null text, while 119
  // does.
  struct {
    int left;
    const char* text;
  } cases[] = {{119, "1 minutes"}, {59, "1 minutes"}, {1, "1 minutes"}, {120, nullptr}};
  for (auto& c : cases) {
    Rig rig;
    call.settings.end_time = rig.clock.seconds() + c.left;
    check_time_left();
    if (c.text)
      EXPECT_THAT(rig.local, testing::HasSubstr(std::string("\nWARNING: ") + c.text + " remaining for this call.\n"))
          << c.left;
    else
      EXPECT_THAT(rig.local, testing::Not(testing::HasSubstr("WARNING")));
  }
}

TEST(TimeLimit, LogOffEndsWithCodeZeroAndItsChecksFindTimeLeft) {
  Rig rig(true);
  call.settings.end_time = rig.clock.seconds();
  // Marked as warned already, so that only the log-off text is expected.
  call.time_warned = 1;
  try {
    check_time_left();
    FAIL() << "no log-off";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, EXIT_OK);
  }
  // Read without drain_line(): the farewell must have left the transmit buffer before the
  // exception is thrown.
  EXPECT_EQ(rig.caller_bytes(), "\r\nSorry, time to logoff...\r\n");
  // The end time is moved four minutes ahead, so time checks made during the log-off don't start
  // another one.
  EXPECT_EQ(call.settings.end_time, rig.clock.seconds() + 240);
}

TEST(StatusLine, IdentityTimeAndChatMark) {
  Rig rig;
  call.settings.user_name.assign("John Doe");
  call.settings.baud = 0;
  call.settings.message_file.assign("MSGTMP");
  call.settings.end_time = rig.clock.seconds() + 90;
  set_cursor(7, 3);
  show_status_line(STATUS_IDENTITY);
  show_status_line(STATUS_TIME);
  const std::string identity = " John Doe @ 0 Baud \xb1 MSGTMP \xb1";
  // The identity part is padded to column 71 and the eight characters of the time fill columns 71
  // to 78. 90 seconds count as one whole minute.
  EXPECT_EQ(screen_row(24), identity + std::string(71 - identity.size(), ' ') + "001 mins");
  EXPECT_EQ(cell_at(79, 24).attr, 0x70);  // blanked by the identity part, untouched by the time
  EXPECT_EQ(cell_at(0, 24).attr, 0x70);
  EXPECT_EQ(screen.cursor_col, 7);
  EXPECT_EQ(screen.cursor_row, 3);
  call.chat_active = 1;
  call.settings.end_time = rig.clock.seconds() + 59;
  // The second pass expects the same layout and an unmoved cursor with the other video_method.
  call.settings.video_method = 1;
  show_status_line(STATUS_IDENTITY);
  show_status_line(STATUS_TIME);
  EXPECT_EQ(screen_row(24).substr(0, identity.size() + 5), identity + " <C> ");
  EXPECT_EQ(screen_row(24).substr(71), "001 mins");  // under a minute, as every other place says it
  EXPECT_EQ(screen.cursor_col, 7);
  show_status_line(STATUS_CLEAR);
  EXPECT_EQ(screen_row(24), "");
  EXPECT_EQ(cell_at(40, 24).attr, 0x70);
}

}  // namespace

#include "comm/timeslice.h"

namespace {

TEST(GetKey, LocalEmptyPollsGiveUpTheSliceRemoteOnesDoNot) {
  {
    Rig rig;
    EXPECT_EQ(get_key(), 0);
    EXPECT_EQ(time_slices_given(), 1u);
    rig.keys = "k";
    rig.clock.ms += 1;  // the keyboard is looked at again a millisecond later
    EXPECT_EQ(get_key(), 'k');
    EXPECT_EQ(time_slices_given(), 1u);
  }
  // The expected 0 also relies on the slice count starting afresh with a new Rig, since the local
  // part left it at 1.
  Rig rig(true);
  EXPECT_EQ(get_key(), 0);
  EXPECT_EQ(time_slices_given(), 0u);
}

}  // namespace
