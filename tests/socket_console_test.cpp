// The console socket: its messages, the socket file, attaching, refusing a second spy, a spy
// that stops reading or dies never holding the editor up; the spy's detach key.
#include "support/test_text.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "base/call.h"
#include "base/call_scoped.h"
#include "console/render.h"
#include "console/screen.h"
#include "platform/socket_console.h"
#include "platform/spy_protocol.h"
#include "platform/terminal_io.h"
#include "platform/unix_socket.h"
#include "spy/spy.h"
#include "support/door_log_capture.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

Frame sample_frame() {
  Frame f;
  f.cols = 3, f.rows = 2;
  f.cells = {{'a', 0x07}, {0xDB, 0x1F}, {0, 0x8E}, {' ', 0x70}, {0xFF, 0x00}, {'z', 0x0F}};
  f.cursor_col = 2, f.cursor_row = 1, f.cursor_visible = true;
  return f;
}

bool same(const Frame& a, const Frame& b) {
  return a.cols == b.cols && a.rows == b.rows && a.cells == b.cells && a.cursor_col == b.cursor_col &&
         a.cursor_row == b.cursor_row && a.cursor_visible == b.cursor_visible;
}

TEST(SpyProtocol, MessagesArriveWholeFromAnyPieces) {
  std::string stream;
  append_spy_message(stream, SPY_FRAME, encode_frame(sample_frame(), true));
  append_spy_message(stream, SPY_KEYS, "\x1b" "c");
  append_spy_message(stream, SPY_ATTACH, "");
  SpyReader reader;
  std::vector<std::pair<char, std::string>> got;
  for (const char c : stream) {  // one byte at a time: the worst a socket can do
    reader.feed(&c, 1);
    char type;
    std::string payload;
    while (reader.next(type, payload)) got.emplace_back(type, payload);
  }
  ASSERT_EQ(got.size(), 3u);
  Frame f;
  bool bell = false;
  ASSERT_TRUE(decode_frame(got[0].second, f, bell));
  EXPECT_TRUE(same(f, sample_frame()));
  EXPECT_TRUE(bell);
  EXPECT_EQ(got[1], std::make_pair(static_cast<char>(SPY_KEYS), std::string("\x1b" "c")));
  EXPECT_EQ(got[2].first, SPY_ATTACH);
}

TEST(SpyProtocol, WhatIsNotAWellFormedFrameIsRefused) {
  const std::string good = encode_frame(sample_frame(), false);
  Frame big;
  big.cols = 256, big.rows = 1;
  big.cells.resize(256);
  const struct {
    const char* name;
    std::string payload;
  } cases[] = {
      {"empty", ""},
      {"head only", good.substr(0, 10)},
      {"one cell short", good.substr(0, good.size() - 2)},
      {"one byte over", good + "x"},
      {"256 columns", encode_frame(big, false)},
      {"no rows", std::string("\0\0\x03\0\0\0\0\0\0\0", 10)},
  };
  for (const auto& c : cases) {
    Frame f;
    bool bell;
    EXPECT_FALSE(decode_frame(c.payload, f, bell)) << c.name;
  }
  // A cursor outside the frame is not shown, rather than drawn somewhere else.
  Frame off = sample_frame();
  off.cursor_col = 9;
  Frame f;
  bool bell;
  ASSERT_TRUE(decode_frame(encode_frame(off, false), f, bell));
  EXPECT_FALSE(f.cursor_visible);
}

TEST(SpyProtocol, AnOversizeLengthBreaksTheStream) {
  SpyReader reader;
  const char head[] = {SPY_FRAME, 0x7F, 0, 0, 0};
  reader.feed(head, sizeof head);
  char type;
  std::string payload;
  EXPECT_FALSE(reader.next(type, payload));
  EXPECT_TRUE(reader.broken());
}

// The limits are where they are said to be: a payload of exactly SPY_PAYLOAD_MAX is taken,
// one byte more breaks the stream; a frame of 255 by 255 is whole, 256 either way is not.
TEST(SpyProtocol, TheLimitsAreExactlyWhereTheyAreSaid) {
  for (const std::size_t size : {SPY_PAYLOAD_MAX, SPY_PAYLOAD_MAX + 1}) {
    std::string stream;
    append_spy_message(stream, SPY_KEYS, std::string(size, 'k'));
    SpyReader reader;
    reader.feed(stream.data(), stream.size());
    char type;
    std::string payload;
    EXPECT_EQ(reader.next(type, payload), size == SPY_PAYLOAD_MAX) << size;
    EXPECT_EQ(reader.broken(), size != SPY_PAYLOAD_MAX) << size;
  }
  const struct {
    int cols, rows;
    bool whole;
  } frames[] = {{255, 255, true}, {256, 1, false}, {1, 256, false}, {1, 1, true}};
  for (const auto& c : frames) {
    Frame big;
    big.cols = c.cols, big.rows = c.rows;
    big.cells.resize(static_cast<std::size_t>(c.cols) * c.rows);
    Frame f;
    bool bell;
    EXPECT_EQ(decode_frame(encode_frame(big, false), f, bell), c.whole) << c.cols << "x" << c.rows;
  }
}

TEST(SpyProtocol, NothingFromTheSocketReachesATerminalRaw) {
  NodeInfo info;
  ASSERT_TRUE(decode_info("12\nJo\x1b]2;x\x07\x81n\nwatched\n", info));
  EXPECT_EQ(info.node, 12);
  EXPECT_EQ(info.caller, "Jo]2;x\x81n");  // control bytes gone, code page 437 kept
  EXPECT_TRUE(info.watched);
  EXPECT_FALSE(decode_info("x\nname\nfree\n", info));
  EXPECT_FALSE(decode_info("3\nno end", info));
  EXPECT_EQ(terminal_safe_text("Node 3\x1b[2J\nnext\x07"), "Node 3[2J\r\nnext");
}

// The socket's name says the node (or the process of a call no number named), both ways;
// anything else in the folder is no console socket.
TEST(SpyProtocol, TheSocketsNameSaysTheNode) {
  EXPECT_EQ(console_socket_name(3, 99), "node3.sock");
  EXPECT_EQ(console_socket_name(0, 99), "call99.sock");
  const ConsoleSocketName node = parse_console_socket_name("node3.sock");
  EXPECT_TRUE(node.console && node.numbered);
  EXPECT_EQ(node.label(), "node 3");
  const ConsoleSocketName unnumbered = parse_console_socket_name("call99.sock");
  EXPECT_TRUE(unnumbered.console && !unnumbered.numbered);
  EXPECT_EQ(unnumbered.label(), "call 99");
  for (const char* other : {"node.sock", "nodex.sock", "node3.txt", "call1234567890.sock", "n.sock", "."})
    EXPECT_FALSE(parse_console_socket_name(other).console) << other;
}

// A spy's end of the socket, driven in the same thread as the console: while it waits for a
// message, the console is given its turn.
struct TestSpy {
  int fd = -1;
  SpyReader reader;
  explicit TestSpy(const std::string& path) {
    std::string why;
    fd = connect_unix(path, 1000, why);
    EXPECT_GE(fd, 0) << why;
  }
  ~TestSpy() { close_now(); }
  void close_now() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  bool next(ConsoleDevice& console, char& type, std::string& payload, int ms = 2000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);  // real time, whatever the clock
    while (!reader.next(type, payload)) {
      console.tend();
      char buf[65536];
      const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0) return false;
      if (n > 0) reader.feed(buf, static_cast<std::size_t>(n));
      else if (std::chrono::steady_clock::now() > until) return false;
      else poll(nullptr, 0, 2);
    }
    return true;
  }
  void send_message(char type, const std::string& payload) {
    std::string msg;
    append_spy_message(msg, type, payload);
    ASSERT_EQ(send(fd, msg.data(), msg.size(), MSG_NOSIGNAL), static_cast<ssize_t>(msg.size()));
  }
  NodeInfo info(ConsoleDevice& console) {
    char type = 0;
    std::string payload;
    NodeInfo i;
    EXPECT_TRUE(next(console, type, payload));
    EXPECT_EQ(type, SPY_INFO);
    EXPECT_TRUE(decode_info(payload, i));
    return i;
  }
  // The next message, which must be a whole frame.
  Frame frame(ConsoleDevice& console) {
    char type = 0;
    std::string payload;
    Frame f;
    bool bell;
    EXPECT_TRUE(next(console, type, payload));
    EXPECT_EQ(type, SPY_FRAME);
    EXPECT_TRUE(decode_frame(payload, f, bell));
    return f;
  }
  // Attaches and returns the first frame.
  Frame attach(ConsoleDevice& console) {
    info(console);
    send_message(SPY_ATTACH, "");
    return frame(console);
  }
};

class SocketConsole : public testing::Test {
 protected:
  void SetUp() override {
    begin_call();  // a fresh call: the lines an earlier one left freed with it
    call.settings.user_name.assign("John Doe");
    reset_screen();
  }
  std::string row(const Frame& f, int r) {
    std::string s;
    for (int c = 0; c < f.cols; ++c) s += static_cast<char>(f.cells[r * f.cols + c].ch);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  ScratchDir dir;
};

TEST_F(SocketConsole, TheSocketIsTheOwnersAloneAndGoesAtTheEnd) {
  auto console = make_socket_console(dir.path() + "/n.sock", false);
  struct stat st;
  ASSERT_EQ(lstat("n.sock", &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  console->finish();
  EXPECT_FALSE(dir.exists("n.sock"));
}

TEST_F(SocketConsole, AStaleSocketIsReplacedALiveOneAndOtherFilesAreLeftAlone) {
  const std::string stale = dir.path() + "/stale.sock", live = dir.path() + "/live.sock";
  {  // a socket whose editor died without removing it
    std::string why;
    const ListeningSocket s = listen_unix(stale, why);
    ASSERT_GE(s.fd, 0) << why;
    close(s.fd);
  }
  auto replaced = make_socket_console(stale, false);
  TestSpy spy(stale);
  EXPECT_EQ(spy.info(*replaced).caller, "John Doe");

  std::string why;
  const ListeningSocket other = listen_unix(live, why);
  ASSERT_GE(other.fd, 0);
  auto refused = make_socket_console(live, false);
  refused->finish();
  EXPECT_TRUE(dir.exists("live.sock"));  // still the other editor's
  close(other.fd);

  dir.write("plain", "a file");
  auto on_file = make_socket_console(dir.path() + "/plain", false);
  on_file->finish();
  EXPECT_EQ(dir.read("plain"), "a file");
}

TEST_F(SocketConsole, ASpyGetsTheWholeScreenAndItsKeysArriveAsTheSysOpsKeys) {
  write_at(0, 0, 0x0F, "Hello caller");
  write_at(1, 24, 0x70, " John Doe @ 38400 Baud");
  auto console = make_socket_console(dir.path() + "/n.sock", false);
  TestSpy spy(dir.path() + "/n.sock");
  const Frame f = spy.attach(*console);
  EXPECT_EQ(f.cols, 80);
  EXPECT_EQ(f.rows, 25);
  EXPECT_EQ(row(f, 0), "Hello caller");
  EXPECT_EQ(row(f, 24), "  John Doe @ 38400 Baud");  // the status row too
  EXPECT_EQ(f.cells[0].attr, 0x0F);

  spy.send_message(SPY_KEYS, "\x1b" "c");
  char keys[16];
  int n = 0;
  for (int i = 0; i < 100 && n == 0; ++i, poll(nullptr, 0, 2)) n = console->read_keys(keys, sizeof keys);
  EXPECT_EQ(std::string(keys, static_cast<std::size_t>(std::max(n, 0))), "\x1b" "c");
  EXPECT_EQ(console->read_keys(keys, sizeof keys), 0);  // nothing more, and never "ended"

  // A change goes out as a new frame when the console is shown.
  write_at(0, 1, 0x07, "second line");
  console->present(true);
  EXPECT_EQ(row(spy.frame(*console), 1), "second line");
}

TEST_F(SocketConsole, ASecondSpyIsRefusedWithTheNodeNamedAndAListingNeverAttaches) {
  auto console = make_socket_console(dir.path() + "/nodes", true);
  console->name_node(7);
  const std::string path = dir.path() + "/nodes/node7.sock";
  {  // a listing asks who is on, then leaves
    TestSpy lister(path);
    const NodeInfo i = lister.info(*console);
    EXPECT_EQ(i.node, 7);
    EXPECT_FALSE(i.watched);
  }
  TestSpy first(path);
  first.attach(*console);
  TestSpy second(path);
  EXPECT_TRUE(second.info(*console).watched);
  second.send_message(SPY_ATTACH, "");
  char type = 0;
  std::string payload;
  ASSERT_TRUE(second.next(*console, type, payload));
  EXPECT_EQ(type, SPY_NOTICE);
  EXPECT_EQ(payload, "Node 7 already has a spy attached.");
  EXPECT_FALSE(second.next(*console, type, payload, 200));  // and closed

  // The first spy is still the one attached: its keys still arrive.
  first.send_message(SPY_KEYS, "k");
  char key = 0;
  for (int i = 0; i < 100 && console->read_keys(&key, 1) == 0; ++i) poll(nullptr, 0, 2);
  EXPECT_EQ(key, 'k');
  console->finish();
  EXPECT_FALSE(dir.exists("nodes/node7.sock"));
}

TEST_F(SocketConsole, ASpyThatNeverReadsNeverHoldsTheEditorUpAndThenGetsTheLatestScreen) {
  auto console = make_socket_console(dir.path() + "/n.sock", false);
  TestSpy spy(dir.path() + "/n.sock");
  spy.attach(*console);
  // Far more frames than any socket buffer holds, none of them read.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3000; ++i) {
    write_at(0, i % 24, 0x07, ("frame " + std::to_string(i) + "      ").c_str());
    console->present(true);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 2.0);
  // Once the spy reads, an editor blocked in its wait is woken to send the rest.
  char drained[65536];
  for (ssize_t n; (n = recv(spy.fd, drained, sizeof drained, MSG_DONTWAIT)) > 0;)
    spy.reader.feed(drained, static_cast<std::size_t>(n));
  pollfd wake{console->key_fd(), POLLIN, 0};
  EXPECT_EQ(poll(&wake, 1, 1000), 1);
  // Catching up: fewer frames than were shown, whole ones, the last of them the screen now.
  int frames = 0;
  Frame last;
  char type;
  std::string payload;
  while (spy.next(*console, type, payload, 300)) {
    bool bell;
    ASSERT_EQ(type, SPY_FRAME);
    ASSERT_TRUE(decode_frame(payload, last, bell));
    ++frames;
  }
  EXPECT_LT(frames, 3000);
  EXPECT_TRUE(same(last, frame_of(screen)));
  EXPECT_EQ(row(last, 2999 % 24), "frame 2999");
}

TEST_F(SocketConsole, ASpyKilledInTheMiddleOfAFrameIsDroppedAndTheNextOneAttaches) {
  auto console = make_socket_console(dir.path() + "/n.sock", false);
  {
    TestSpy spy(dir.path() + "/n.sock");
    spy.attach(*console);
    for (int i = 0; i < 200; ++i) {  // its buffer full of frames
      write_at(0, 0, 0x07, (std::to_string(i) + "   ").c_str());
      console->present(true);
    }
    char part[100];
    ASSERT_GT(recv(spy.fd, part, sizeof part, 0), 0);  // half a frame read, then gone
  }
  for (int i = 0; i < 50; ++i) {
    write_at(0, 0, 0x07, (std::to_string(i) + "   ").c_str());
    console->present(true);  // no SIGPIPE, no error: the editor goes on
  }
  TestSpy next(dir.path() + "/n.sock");
  EXPECT_FALSE(next.info(*console).watched);
  next.send_message(SPY_ATTACH, "");
  EXPECT_EQ(row(next.frame(*console), 0), "49");
}

TEST(DetachKey, CtrlBracketThenQLeavesAndEverythingElsePasses) {
  const struct {
    const char* name;
    std::vector<std::string> reads;
    std::string sent;
    bool detached;
  } cases[] = {
      {"plain keys", {"abc\x1b" "c"}, "abc\x1b" "c", false},
      {"Ctrl-] q", {"ab\x1dqcd"}, "ab", true},
      {"Ctrl-] Q", {"\x1dQ"}, "", true},
      {"split across reads", {"a\x1d", "q", "b"}, "a", true},
      {"Ctrl-] twice sends one", {"\x1d\x1d"}, "\x1d", false},
      {"Ctrl-] and another key send both", {"\x1dx"}, "\x1dx", false},
  };
  for (const auto& c : cases) {
    DetachKey key;
    std::string sent;
    for (const std::string& r : c.reads) sent += key.pass(r);
    EXPECT_EQ(sent, c.sent) << c.name;
    EXPECT_EQ(key.detached(), c.detached) << c.name;
  }
}

TEST_F(SocketConsole, ConnectionsThatSayNothingAreFewAndNotKeptLong) {
  SimClock clock;
  set_clock_source(&clock);
  auto console = make_socket_console(dir.path() + "/n.sock", false);
  std::vector<std::unique_ptr<TestSpy>> silent;
  for (int i = 0; i < 4; ++i) {
    silent.push_back(std::make_unique<TestSpy>(dir.path() + "/n.sock"));
    silent.back()->info(*console);
  }
  TestSpy fifth(dir.path() + "/n.sock");  // no room: closed without a word
  char type;
  std::string payload;
  EXPECT_FALSE(fifth.next(*console, type, payload, 100));
  clock.ms += 10001;  // their time to say what they want is up
  console->tend();
  TestSpy spy(dir.path() + "/n.sock");
  EXPECT_EQ(spy.attach(*console).rows, 25);
  for (auto& s : silent) EXPECT_FALSE(s->next(*console, type, payload, 100));  // closed
  console->finish();
  set_clock_source(nullptr);
}

// A key flood from the spy is cut at the cap, and the keys after it still arrive once there
// is room: the stream is never broken by it.
TEST_F(SocketConsole, ASpysKeyFloodIsCutAndKeysGoOnArriving) {
  auto console = make_socket_console(dir.path() + "/n.sock", false);
  TestSpy spy(dir.path() + "/n.sock");
  spy.attach(*console);
  const auto all_keys = [&] {
    std::string got;
    char keys[512];
    for (int idle = 0; idle < 50; poll(nullptr, 0, 2)) {
      const int n = console->read_keys(keys, sizeof keys);
      if (n > 0) got.append(keys, static_cast<std::size_t>(n)), idle = 0;
      else ++idle;
    }
    return got;
  };
  spy.send_message(SPY_KEYS, std::string(5000, 'k'));
  poll(nullptr, 0, 20);
  console->tend();
  EXPECT_EQ(all_keys(), std::string(4096, 'k'));
  spy.send_message(SPY_KEYS, "z");
  EXPECT_EQ(all_keys(), "z");
}

// After the spy's shell has drawn over its screen, the next frame goes out even though the
// editor's screen did not change.
TEST_F(SocketConsole, AfterTheSpysShellTheWholeScreenIsSentAgain) {
  write_at(0, 0, 0x07, "before the shell");
  auto console = make_socket_console(dir.path() + "/n.sock", false);
  TestSpy spy(dir.path() + "/n.sock");
  spy.attach(*console);
  std::thread spy_side([&] {  // the spy's end: answers SHELL as a spy whose shell ran
    char type = 0;
    std::string payload;
    while (!spy.reader.next(type, payload) || type != SPY_SHELL) {
      pollfd p{spy.fd, POLLIN, 0};
      if (poll(&p, 1, 5000) != 1) return;
      char buf[65536];
      const ssize_t n = recv(spy.fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      spy.reader.feed(buf, static_cast<std::size_t>(n));
    }
    spy.send_message(SPY_SHELL_DONE, "");
  });
  std::string why;
  EXPECT_TRUE(console->run_shell("/bin/sh", "\nEXIT to return to editor\n", nullptr, &why)) << why;
  spy_side.join();
  console->present(true);
  EXPECT_EQ(row(spy.frame(*console), 0), "before the shell");
}

TEST_F(SocketConsole, AShellNeedsASpyToRunOn) {
  auto console = make_socket_console(dir.path() + "/n.sock", false);
  std::string why;
  EXPECT_FALSE(console->run_shell("/bin/sh", "\nEXIT to return to editor\n", nullptr, &why));
  EXPECT_THAT(why, testing::HasSubstr("No spy"));
}

}  // namespace

TEST(ShellRequests, EachAltJTypedAllowsOneShellForAWhile) {
  const struct {
    const char* name;
    std::vector<std::string> sent;
    int64_t asked_after_ms;
    std::vector<bool> taken;  // one take() after another
  } cases[] = {
      {"nothing typed", {"abc"}, 0, {false}},
      {"Alt-J", {"\x1bj"}, 0, {true, false}},
      {"Alt-Shift-J", {"\x1bJ"}, 0, {true}},
      {"ESC and j in two reads", {"x\x1b", "j"}, 0, {true}},
      {"a lone ESC, then j later is only j", {"\x1b"}, 0, {false}},
      {"two Alt-J, two shells", {"\x1bj\x1bj"}, 0, {true, true, false}},
      {"an arrow key is no Alt-J", {"\x1b[A\x1bOj"}, 0, {false}},
      {"asked too long ago", {"\x1bj"}, ShellRequests::SHELL_ASKED_MS + 1, {false}},
  };
  for (const auto& c : cases) {
    ShellRequests asked;
    for (const std::string& s : c.sent) asked.sent(s, 1000);
    for (bool t : c.taken) EXPECT_EQ(asked.take(1000 + c.asked_after_ms), t) << c.name;
  }
}

TEST(TrustedSocket, ASocketOrFolderThatOthersOwnOrCanWriteIsRefused) {
  ScratchDir dir;
  const auto socket_at = [&](const std::string& folder, mode_t folder_mode, mode_t mode) {
    mkdir(folder.c_str(), 0700);
    std::string why;
    const ListeningSocket made = listen_unix(folder + "/n.sock", why);
    EXPECT_GE(made.fd, 0) << why;
    close(made.fd);  // the file stays: a socket nobody listens on is still a socket
    chmod((folder + "/n.sock").c_str(), mode);
    chmod(folder.c_str(), folder_mode);
    return folder + "/n.sock";
  };
  const struct {
    const char* name;
    std::string path;
    std::string why;  // what the refusal says; empty: trusted
  } cases[] = {
      {"ours, private", socket_at(dir.path() + "/ok", 0700, 0600), ""},
      {"a folder others can write", socket_at(dir.path() + "/open", 0777, 0600), "can be written by others"},
      {"a group-writable socket", socket_at(dir.path() + "/g", 0700, 0660), "can be written by others"},
      {"not a socket", dir.path() + "/plain", "is not a socket"},
  };
  dir.write("plain", "");
  for (const auto& c : cases) {
    const std::string why = why_not_trusted_socket(c.path);
    if (c.why.empty()) EXPECT_EQ(why, "") << c.name;
    else EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
  symlink((dir.path() + "/ok/n.sock").c_str(), (dir.path() + "/link.sock").c_str());
  EXPECT_NE(why_not_trusted_socket(dir.path() + "/link.sock").find("symbolic link"), std::string::npos);
  if (geteuid() == 0) {  // root can hand a socket to another user
    ASSERT_EQ(chown((dir.path() + "/ok/n.sock").c_str(), 65534, 65534), 0);
    EXPECT_NE(why_not_trusted_socket(dir.path() + "/ok/n.sock").find("another user"), std::string::npos);
  }
}

// A node folder that another user owns or others can write could hold a socket that a spy
// takes for the call's: the call goes unwatched and the door's log says why.
TEST_F(SocketConsole, ANodeFolderThatIsNotPrivateLeavesTheCallUnwatched) {
  mkdir("open", 0777);
  chmod("open", 0777);
  mkdir("real", 0700);
  symlink((dir.path() + "/real").c_str(), "link");
  const struct {
    const char* name;
    const char* folder;
    const char* why;
  } cases[] = {{"writable by others", "open", "can be written by others"}, {"a link", "link", "is a symbolic link"}};
  for (const auto& c : cases) {
    DoorLogCapture log(dir);
    auto console = make_socket_console(dir.path() + "/" + c.folder, true);
    console->name_node(3);
    log.stop();
    EXPECT_FALSE(dir.exists(std::string(c.folder) + "/node3.sock")) << c.name;
    EXPECT_THAT(log.text(), testing::HasSubstr(c.why)) << c.name;
    console->finish();
  }
}

// A call with no node number listens under a name of its own process, never node1.sock,
// which another such call would take; the log says so.
TEST_F(SocketConsole, ACallWithNoNodeNumberHasASocketOfItsOwn) {
  DoorLogCapture log(dir);
  auto console = make_socket_console(dir.path() + "/nodes", true);
  console->name_node(0);
  log.stop();
  const std::string name = "nodes/call" + std::to_string(getpid()) + ".sock";
  EXPECT_TRUE(dir.exists(name));
  EXPECT_THAT(log.text(), testing::HasSubstr("no node number for this call"));
  TestSpy spy(dir.path() + "/" + name);
  EXPECT_EQ(spy.info(*console).node, 0);
  console->finish();
}
