// Faults found by a hostile caller or local user in what comes from outside the keyboard: the
// upload's folder and text, and characters in files and hand-overs that would show a line
// otherwise than it reads or command the reader's terminal. Each case is named after its fault.
#include "support/test_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/call.h"
#include "base/text_ops.h"
#include "edit/line_editor.h"
#include "edit/typed_text.h"
#include "platform/private_folder.h"
#include "shell/upload.h"
#include "base/scope_exit.h"
#include "support/door_log_capture.h"
#include "support/scratch_dir.h"
#include "support/session.h"

using namespace std::string_literals;

namespace {

void put_file(int folder_fd, const char* name, const std::string& bytes) {
  const int fd = openat(folder_fd, name, O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Another user renames the upload's folder while rz runs and puts a link to a victim folder
// in its place: nothing in the victim folder is listed, read or removed.
TEST(UploadFolder, ASwappedFolderIsNeverFollowed) {
  ScratchDir dir;
  mkdir("tmp", 0700);
  mkdir("victim", 0700);
  dir.write("victim/precious", "keep me");
  std::string why;
  {
    std::optional<PrivateFolder> folder = PrivateFolder::make(dir.path() + "/tmp", "scrivo-upload-", why);
    ASSERT_TRUE(folder) << why;
    put_file(folder->fd(), "sent.txt", "the upload");
    const std::string name = "tmp/" + folder->name();
    ASSERT_EQ(rename(name.c_str(), "tmp/moved"), 0);
    ASSERT_EQ(symlink((dir.path() + "/victim").c_str(), name.c_str()), 0);
    const PrivateFolder::Files got = folder->files();
    EXPECT_EQ(got.one, "sent.txt");
    EXPECT_EQ(got.bytes, 10);
    EXPECT_FALSE(folder->read("precious", 100));
    EXPECT_EQ(folder->read("sent.txt", 100).value_or(""), "the upload");
  }
  EXPECT_EQ(dir.read("victim/precious"), "keep me");
  EXPECT_TRUE(dir.exists("tmp/moved"));  // left where it went, emptied
  EXPECT_FALSE(dir.exists("tmp/moved/sent.txt"));
}

// rz may leave a link of the sender's naming: it is neither counted nor read.
TEST(UploadFolder, ALinkInsideIsNeitherCountedNorRead) {
  ScratchDir dir;
  mkdir("tmp", 0700);
  dir.write("secret", "not yours");
  std::string why;
  std::optional<PrivateFolder> folder = PrivateFolder::make(dir.path() + "/tmp", "up-", why);
  ASSERT_TRUE(folder) << why;
  ASSERT_EQ(symlinkat((dir.path() + "/secret").c_str(), folder->fd(), "file"), 0);
  EXPECT_EQ(folder->files().one, "");
  EXPECT_FALSE(folder->read("file", 100));
}

// A temporary folder in which someone else could swap what we make is refused.
TEST(UploadFolder, AParentOthersCouldChangeIsRefused) {
  const struct {
    const char* name;
    mode_t mode;  // 0: not made as a folder (see setup)
    bool taken;
  } cases[] = {
      {"private", 0700, true},    {"sticky and open to all", 01777, true},
      {"open to all", 0777, false}, {"open to its group", 0770, false},
      {"a link", 0, false},        {"a file", 0, false},
      {"missing", 0, false},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::string parent = dir.path() + "/parent";
    if (c.mode != 0) {
      mkdir("parent", 0700);
      chmod("parent", c.mode);
    } else if (std::string(c.name) == "a link") {
      mkdir("real", 0700);
      symlink((dir.path() + "/real").c_str(), "parent");
    } else if (std::string(c.name) == "a file") {
      dir.write("parent", "");
    }
    std::string why;
    EXPECT_EQ(PrivateFolder::make(parent, "up-", why).has_value(), c.taken) << c.name << ": " << why;
    EXPECT_EQ(why.empty(), c.taken) << c.name;
  }
}

// An upload's limits: what is text, by its bytes.
TEST(UploadText, OnlyTextIsTaken) {
  const std::string ninety_nine(99, 'x');
  const struct {
    const char* name;
    std::string bytes;
    bool text;
  } cases[] = {
      {"plain lines", "Hello\r\nthere\n", true},
      {"a NUL", "Hello\0there"s, false},
      {"1% other control bytes", ninety_nine + "\x01", true},
      {"over 1% other control bytes", ninety_nine.substr(0, 98) + "\x01\x02", false},
      {"over 1% ESC", ninety_nine.substr(0, 98) + "\x1b\x1b", false},
      {"tabs, form feeds and the DOS end", "a\tb\x0c\r\n\x1a", true},
      {"one NUL in 200 bytes", std::string(100, 'x') + '\0' + std::string(99, 'x'), false},
      {"one NUL at the end of 200 bytes", std::string(199, 'x') + '\0', false},
  };
  for (const auto& c : cases) EXPECT_EQ(looks_like_text(c.bytes), c.text) << c.name;
}

// Whether a transfer's file is taken, and else why not.
TEST(UploadText, TheVerdictOnATransfer) {
  const int ok = 0, failed = 1 << 8;  // waitpid statuses: exit 0, exit 1
  const std::string text = "Hello\r\n";
  const struct {
    const char* name;
    UploadResult result;
    UploadVerdict verdict;
  } cases[] = {
      {"a text", {false, true, ok, true, text.size(), text}, UploadVerdict::TAKEN},
      {"over 1 MB while it came", {true, false, -1, true, UPLOAD_MAX + 1, std::nullopt}, UploadVerdict::OVER_LIMIT},
      {"over 1 MB when it ended", {false, true, ok, true, UPLOAD_MAX + 1, std::nullopt}, UploadVerdict::OVER_LIMIT},
      {"exactly 1 MB", {false, true, ok, true, UPLOAD_MAX, std::string(UPLOAD_MAX, 'x')}, UploadVerdict::TAKEN},
      {"rz failed", {false, true, failed, true, text.size(), text}, UploadVerdict::INCOMPLETE},
      {"given up (rz still running)", {false, false, -1, true, text.size(), text}, UploadVerdict::INCOMPLETE},
      {"no file left", {false, true, ok, false, 0, std::nullopt}, UploadVerdict::INCOMPLETE},
      {"the file could not be read", {false, true, ok, true, text.size(), std::nullopt}, UploadVerdict::UNREADABLE},
      {"a NUL in it", {false, true, ok, true, 3, std::string("a\0b", 3)}, UploadVerdict::NOT_TEXT},
  };
  for (const auto& c : cases) EXPECT_EQ(upload_verdict(c.result), c.verdict) << c.name;
}

// The typing rules of an open call, and of a restricted one (the family's reply: no
// character beyond ASCII, MSGTMP's Ctrl-A refused).
LineEditorOptions open_call_rules() {
  LineEditorOptions open;
  open.mode = INPUT_TEXT;
  open.high_characters = true;
  return open;
}
LineEditorOptions restricted_rules(bool family_reply) {
  LineEditorOptions rules = open_call_rules();
  rules.restricted = true;
  rules.msgtmp = family_reply;
  rules.high_characters = !family_reply;
  return rules;
}

// An uploaded file put escape sequences into the saved message, and R sent them raw: its
// text now passes the typing rules of the call, and what they refuse is counted.
TEST(UploadText, EscapeSequencesAndControlsNeverReachTheText) {
  const LineEditorOptions open = open_call_rules(), family_reply = restricted_rules(true);
  LineEditorOptions synchronet = restricted_rules(false);
  synchronet.codes = ColourForm::CTRL_A;
  const struct {
    const char* name;
    std::string bytes;
    LineEditorOptions rules;
    std::string text;
    std::size_t dropped;
  } cases[] = {
      {"ESC, OSC and BEL in a restricted reply", "Hello \x1b[2J\x1b]0;owned\x07 there", family_reply,
       "Hello [2J]0;owned there", 3},
      {"the same in an open call", "Hello \x1b[2J\x07 there", open, "Hello [2J there", 2},
      {"C1 controls of UTF-8", "a\xc2\x9b" "2J\xc2\x9d" "b \xc3\xa9", open, "a2Jb \xc3\xa9", 2},
      {"an override and an isolate", "pay \xe2\x80\xae" "d\xe2\x81\xa7x", open, "pay dx", 2},
      {"line ends of every kind", "a\r\nb\rc\nd", open, "a\r\nb\r\nc\r\nd", 0},
      {"a tab to the next stop", "ab\tc\r\n\td", open, "ab      c\r\n        d", 0},
      {"the text ends at Ctrl-Z", "ab\r\n\x1a" "cd", open, "ab\r\n", 0},
      {"code page 437 in an open call", "caf\x82", open, "caf\xc3\xa9", 0},
      {"code page 437 in the family's form", "caf\x82", family_reply, "caf", 1},
      {"a Ctrl-A code in the family's reply goes whole", "a\x01" "b", family_reply, "a", 1},
      {"a lone Ctrl-A", "a\x01" "\r\n", family_reply, "a\r\n", 1},
      {"a Synchronet caller's codes stay codes", "\x01nhline \x01yyellow", synchronet, "\x01nhline \x01yyellow", 0},
      {"a heart code in a Synchronet call goes whole", "\x03" "1one \x01" "!", synchronet, "one !", 2},
  };
  for (const auto& c : cases) {
    const TypedText got = as_typed(c.bytes, c.rules);
    EXPECT_EQ(got.text, c.text) << c.name;
    EXPECT_EQ(got.dropped, c.dropped) << c.name;
  }
}

// The characters that no stored or shown text holds, and the marks right-to-left text needs.
TEST(UnsafeCharacters, ControlsOverridesTagsAndNoncharactersOnly) {
  const struct {
    uint32_t cp;
    bool unsafe;
  } cases[] = {
      {0x1B, true},    {0x7F, true},    {0x85, true},    {0x9F, true},     {0xA0, false},
      {0x200E, false}, {0x200F, false}, {0x061C, false}, {0x200D, false},  {0x2028, true},
      {0x2029, true},  {0x202A, true},  {0x202E, true},  {0x202F, false},  {0x2066, true},
      {0x2069, true},  {0x206A, false}, {0xFDD0, true},  {0xFDEF, true},   {0xFFFE, true},
      {0x1FFFF, true}, {0xE0001, true}, {0xE007F, true}, {0xE0100, false}, {'A', false},
  };
  for (const auto& c : cases) EXPECT_EQ(unsafe_char(c.cp), c.unsafe) << std::hex << c.cp;
  EXPECT_EQ(without_controls("a\xc2\x9b" "b\xe2\x80\xae" "c\xe2\x80\x8f" "d\x1b\xff"), "abc\xe2\x80\x8f" "d");
  // Stray bytes either side of what is left out never join into a control (C2 9B is CSI).
  EXPECT_EQ(without_controls("\xc2\x01\x9b" "2J"), "2J");
  EXPECT_EQ(without_controls("\xc2\xe2\x80\xae\x9b" "2J"), "2J");
}

// A caller typed text that displays in another order than it holds: the overrides,
// isolates, separators, tags and noncharacters are refused as keys, in open and restricted
// calls alike; the marks right-to-left writers need are taken in both.
TEST(UnsafeCharacters, TypingRefusesThemAndKeepsTheMarks) {
  for (const LineEditorOptions& rules : {open_call_rules(), restricted_rules(false)}) {
    for (const uint32_t c : {0x202Eu, 0x2067u, 0x2028u, 0xE0041u, 0xFFFFu, 0x9Bu})
      EXPECT_FALSE(typed_text_takes(c, rules)) << std::hex << c << " restricted " << rules.restricted;
    for (const uint32_t c : {0x200Eu, 0x200Fu, 0x061Cu, 0x5D0u})
      EXPECT_TRUE(typed_text_takes(c, rules)) << std::hex << c << " restricted " << rules.restricted;
  }
}

TEST(UnsafeCharacters, AUtf8CallerCannotSaveAnOpenOverride) {
  ScratchDir dir;
  dir.write("NOTE.TXT", "\xc3\xa9\r\n");
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-U1"},
                             {caller("pay to \xe2\x80\xaeredro ruoy \xe2\x81\xa7x\xe2\x80\x8f\r"), caller("\r"),
                              caller("S"), caller("\r"), caller("Q"), caller("Y")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "\xc3\xa9\r\npay to redro ruoy x\xe2\x80\x8f\r\n");
}

// C1 controls (CSI, OSC, ST) and an open override in a UTF-8 hand-over's quote and in a
// loaded UTF-8 file were hidden on screen but saved, for a UTF-8 reader's terminal to obey.
TEST(HandOverText, C1ControlsAndOverridesNeverReachTheMessage) {
  const std::string planted = "\xc2\x9b" "2J\xc2\x9d" "0;owned\xc2\x9c \xe2\x80\xae" "drow";
  {
    ScratchDir dir;
    dir.write("MSGINF", "Bob Caller\r\nAlice Caller\r\nCaf\xc3\xa9\r\n1\r\nGeneral\r\nNO\r\n\r\nUTF-8\r\n");
    dir.write("QUOTES.TXT", "Caf\xc3\xa9 " + planted + "\r\n");
    Session s = remote_session({"MSGTMP", "-B38400", "-U1"}, {caller("\r"), caller(">"), caller("S")});
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(dir.read("MSGTMP"), " AC> Caf\xc3\xa9 2J0;owned drow\r\n");
    EXPECT_EQ(s.to_caller.find("\xc2\x9b"), std::string::npos);
  }
  {
    ScratchDir dir;
    dir.write("NOTE.TXT", "Caf\xc3\xa9 " + planted + "\r\n");
    Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-U1"},
                               {caller("\r"), caller("S"), caller("\r"), caller("Q"), caller("Y")});
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(dir.read("NOTE.TXT"), "Caf\xc3\xa9 2J0;owned drow\r\n");
  }
}

}  // namespace

namespace {

// Ctrl-Z (the DOS end of file) is never stored in a restricted reply, typed or in the full
// screen: it erases the last word (and the spaces before it) in the line editor and saves on
// the full screen.
TEST(UnsafeCharacters, CtrlZInARestrictedReplyIsNoText) {
  for (const bool full_screen : {false, true}) {
    ScratchDir dir;
    dir.write("MSGTMP", "Quoted\r");
    dir.write("MSGTMP.HDR", "FROM Alice\r\n");
    std::vector<std::string> args = {"MSGTMP", "-B38400"};
    if (full_screen) args.insert(args.end(), {"-F1", "-G1", "-W80", "-L24"});
    Session s = remote_session(args, full_screen ? std::vector<Step>{caller("ab cd\x1a")}
                                                 : std::vector<Step>{caller("ab cd\x1a" "ef\r"), caller("\r"), caller("S")});
    EXPECT_EQ(s.run(), 0) << full_screen;
    EXPECT_EQ(dir.read("MSGTMP").find('\x1a'), std::string::npos) << full_screen;
    EXPECT_EQ(dir.read("MSGTMP"), full_screen ? "ab cd\r" : "abef\r") << full_screen;
  }
}

}  // namespace

namespace {

// Every file written for the BBS, in a node's folders that another user (uid 4242) can
// write, where he has put links to files of ours: each name is replaced in its folder, and
// no file a link points at changes.
TEST(FilesForTheBbs, NeverWrittenThroughALink) {
  ScratchDir dir;
  mkdir("temp", 0755);
  if (geteuid() == 0) {  // another user's folder (only root can make one)
    ASSERT_EQ(chown("temp", 4242, 4242), 0);
  }
  dir.write("tags.txt", "A tagline.\r\n");
  setenv("SCRIVO_TAGLINES", (dir.path() + "/tags.txt").c_str(), 1);
  const ScopeExit unset([] { unsetenv("SCRIVO_TAGLINES"); });
  for (const char* victim : {"victim.ini", "victim.ed", "victim.msg"}) dir.write(victim, "precious\n");
  ASSERT_EQ(symlink((dir.path() + "/victim.ini").c_str(), "temp/editor.tag"), 0);
  ASSERT_EQ(symlink((dir.path() + "/victim.ed").c_str(), "result.ed"), 0);
  ASSERT_EQ(symlink((dir.path() + "/victim.msg").c_str(), "MSGTMP"), 0);
  dir.write("MSGINF", "Bob Caller\r\nAlice Caller\r\nRe: Lunch\r\n42\r\nGeneral\r\nNO\r\n" + dir.path() +
                          "/temp/editor.tag\r\nCP437\r\n");
  Session s = remote_session({"MSGTMP", "-B38400"},
                             {caller("Yes.\r"), caller("\r"), caller("S"), caller("Y"), caller("1\r")});
  EXPECT_EQ(s.run(), 0);
  for (const char* victim : {"victim.ini", "victim.ed", "victim.msg"}) EXPECT_EQ(dir.read(victim), "precious\n") << victim;
  EXPECT_EQ(dir.read("temp/editor.tag"), "\r\n... A tagline.\r\n");
  EXPECT_EQ(dir.read("result.ed"), "0\nRe: Lunch\nScrivo 1.06\n");
  EXPECT_EQ(dir.read("MSGTMP"), "Yes.\r\n");
  struct stat st{};
  for (const char* name : {"temp/editor.tag", "result.ed", "MSGTMP"}) {
    ASSERT_EQ(lstat(name, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(st.st_uid, geteuid()) << name;
  }

  // The family's header file, the same way.
  ScratchDir family;
  family.write("victim.hdr", "precious\n");
  family.write("MSGTMP", "Hello.\r");
  family.write("ONLINE.ORV", "Bob Caller");
  ASSERT_EQ(symlink((family.path() + "/victim.hdr").c_str(), "MSGTMP.HDR"), 0);
  Session r = remote_session({"MSGTMP", "-B38400"}, {caller("Yes.\r"), caller("\r"), caller("S"), caller("N")});
  EXPECT_EQ(r.run(), 0) << r.to_caller;
  EXPECT_EQ(family.read("victim.hdr"), "precious\n");
  ASSERT_EQ(lstat("MSGTMP.HDR", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

// A tagline file named where it climbs out of its folder is not written, and the log says so.
TEST(FilesForTheBbs, ATaglineFileThatClimbsOutIsRefused) {
  ScratchDir dir;
  DoorLogCapture log(dir);
  mkdir("temp", 0755);
  dir.write("tags.txt", "A tagline.\r\n");
  setenv("SCRIVO_TAGLINES", (dir.path() + "/tags.txt").c_str(), 1);
  const ScopeExit unset([] { unsetenv("SCRIVO_TAGLINES"); });
  const std::string named = dir.path() + "/temp/../editor.tag";
  dir.write("MSGINF", "Bob Caller\r\nAlice Caller\r\nRe: Lunch\r\n42\r\nGeneral\r\nNO\r\n" + named + "\r\nCP437\r\n");
  Session s = remote_session({"MSGTMP", "-B38400"}, {caller("Yes.\r"), caller("\r"), caller("S"), caller("N")});
  EXPECT_EQ(s.run(), 0);
  log.stop();
  EXPECT_FALSE(dir.exists("editor.tag"));
  EXPECT_EQ(log.text(), "scrivo: MSGINF's tagline file " + named + " leads outside its folder: not written\n");
}

}  // namespace

namespace {

// A loaded file's escape sequences, bells and clears are shown as the code page's glyphs, in
// the listing, the view (typed and paged) and on the full screen: none reaches a terminal. The
// file keeps its bytes, as loaded.
TEST(ShownText, AFilesEscapesNeverReachTheTerminal) {
  const std::string note = "Title \x1b]0;owned\x07 here\r\nClear X\x1b[2JY now\r\nA\ttab\r\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<Step> script;
  } cases[] = {
      {"listed", {"NOTE.TXT", "-B38400", "-S1", "-U1"}, {caller("\r"), caller("R"), caller("\r"), caller("Q"), caller("Y")}},
      {"viewed, paged", {"NOTE.TXT", "-B38400", "-S1", "-U1"},
       {caller("\r"), caller("V"), caller("NOTE.TXT\r"), caller("P"), caller("\r"), caller("Q"), caller("Y")}},
      {"viewed, typed", {"NOTE.TXT", "-B38400", "-S1", "-U1"},
       {caller("\r"), caller("V"), caller("NOTE.TXT\r"), caller("T"), caller("Q"), caller("Y")}},
      {"altered", {"NOTE.TXT", "-B38400", "-S1", "-U1"}, {caller("\r"), caller("E"), caller("1\r"), caller("\r"), caller("Q"), caller("Y")}},
      {"retyped from its template", {"NOTE.TXT", "-B38400", "-S1", "-U1"},
       {caller("\r"), caller("T"), caller("2\r"), caller("\x1b[F"), caller("\r"), caller("\r"), caller("Q"), caller("Y")}},
      {"on the full screen", {"NOTE.TXT", "-B38400", "-S1", "-U1", "-G1", "-F1", "-W80", "-L24"},
       {caller("\x0c"), caller("\x1a"), caller("\r")}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("NOTE.TXT", note);
    Session s = remote_session(c.args, c.script);
    EXPECT_EQ(s.run(), 0) << c.name << s.to_caller;
    for (const char* never : {"\x1b]", "\x07", "X\x1b[2J", "\t"})
      EXPECT_EQ(s.to_caller.find(never), std::string::npos) << c.name << ": " << never;
    // ← and •: the line shown is there, as the glyphs of its controls
    EXPECT_TRUE(s.to_caller.find("\xe2\x86\x90]0;owned\xe2\x80\xa2") != std::string::npos ||
                s.to_caller.find("X\xe2\x86\x90[2JY") != std::string::npos) << c.name << s.to_caller;
    EXPECT_EQ(dir.read("NOTE.TXT"), note) << c.name;
    EXPECT_EQ(s.local.find("\x1b]0"), std::string::npos) << c.name;
  }
}

}  // namespace
