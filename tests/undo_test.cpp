// Undo: each kind of change undone at the menu (Z) and on the full screen (Ctrl-U), back to
// the call's start; files are never touched.
#include "support/test_text.h"

#include <cstdlib>

#include "base/call.h"
#include "buffer/line_buffer.h"
#include "buffer/undo.h"
#include "edit/call_undo.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

const char* const START = "one two\r\nthree\r\nfour five\r\n";

// The call's lines, each with its line end's bytes.
std::string lines_with_ends() {
  std::string out;
  for (const LineNode* p = call.buffer.head; p; p = p->next) {
    out += p->text + "|";
    for (const char c : p->line_end.view()) out += std::to_string(static_cast<unsigned char>(c)) + " ";
    out += "\n";
  }
  return out;
}

// Every kind of change, each followed by Z: the text is as it was before it.
TEST(Undo, EveryKindOfChangeAtTheMenu) {
  const struct {
    const char* name;
    std::vector<std::string> keys;  // from the menu, back to the menu
  } cases[] = {
      {"text entry", {"C", "more\r", "and more\r", "\r"}},
      {"insert", {"I", "2\r", "inserted\r", "\r"}},
      {"delete", {"D", "1\r", "2\r"}},
      {"move", {"M", "1\r", "\r", "3\r"}},
      {"alter", {"E", "3\r", "five\r", "six\r"}},
      {"retype", {"T", "2\r", "\x14THREE\r", "\r"}},
      {"reformat", {"F", "1\r"}},
      {"erase", {"N", "\r", "fresh\r", "\r"}},
      {"append", {"A", "OTHER.TXT\r"}},
      {"load", {"L", "OTHER.TXT\r"}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("N.TXT", START);
    dir.write("OTHER.TXT", "other\r\n");
    Session s;
    s.args = {"N.TXT", "-S1"};
    std::string before, changed;  // each line with its end: undo gives back both
    s.script = {local_keys("\r"), look([&] { before = lines_with_ends(); })};
    for (const std::string& k : c.keys) s.script.push_back(local_keys(k));
    s.script.push_back(look([&] { changed = buffer_text_lines(); }));
    s.script.push_back(local_keys("Z"));
    s.run();
    EXPECT_NE(changed, "one two\nthree\nfour five\n") << c.name << ": the command changed nothing";
    EXPECT_EQ(buffer_text_lines(), "one two\nthree\nfour five\n") << c.name;
    EXPECT_EQ(lines_with_ends(), before) << c.name;
    EXPECT_THAT(s.local, testing::HasSubstr("The last change is undone.")) << c.name;
    EXPECT_EQ(dir.read("N.TXT"), START) << c.name;
  }
}

// Z after Z goes further back, to the call's start and no further; a save is not undone.
TEST(Undo, BackToTheCallsStartAndNoFurther) {
  ScratchDir dir;
  Session s;
  s.args = {"N.TXT", "-S1"};
  s.script = {local_keys("first\r"), local_keys("\r"), local_keys("D"), local_keys("1\r"), local_keys("\r"),
              local_keys("C"), local_keys("second\r"), local_keys("\r"), local_keys("S"), local_keys("\r"),
              local_keys("Z"), local_keys("Z"), local_keys("Z"), local_keys("Z")};
  s.run();
  EXPECT_EQ(buffer_text_lines(), "");
  EXPECT_EQ(occurrences(s.local, "The last change is undone."), 3);
  EXPECT_THAT(s.local, testing::HasSubstr("Nothing to undo"));
  EXPECT_EQ(dir.read("N.TXT"), "second\r\n");  // the save stays
}

// On the full screen a run of typing is one change, ended by a move; Ctrl-U undoes it.
TEST(Undo, CtrlUOnTheFullScreen) {
  ScratchDir dir;
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-G1", "-F1", "-L24", "-W80"},
                             {caller("one two"), caller("\x1b[D"), caller("X"), caller("\x15"), caller("\x1a"), caller("\r")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "one two\r\n");
}

// A paragraph's soft ends come back with its text: a wrapped paragraph typed, reformatted at
// another place and altered, each undone.
TEST(Undo, AParagraphsSoftEndsComeBack) {
  for (const char* command : {"F", "E"}) {
    ScratchDir dir;
    Session s;
    s.args = {"N.TXT", "-S1"};
    std::string before;
    s.script = {local_keys(std::string(40, 'w') + " " + std::string(30, 'x') + " more words here and there\r"), local_keys("\r"),
                look([&] { before = lines_with_ends(); }), local_keys(command)};
    if (std::string(command) == "F") s.script.push_back(local_keys("1\r"));
    else s.script.insert(s.script.end(), {local_keys("1\r"), local_keys("w\r"), local_keys("W\r")});
    s.script.push_back(local_keys("Z"));
    s.run();
    EXPECT_NE(before.find("141 "), std::string::npos) << command << ": the paragraph was wrapped";  // 8Dh: a soft end
    EXPECT_EQ(lines_with_ends(), before) << command;
  }
}

// Undo keeps at most its memory: the oldest changes go first, the newest are kept.
TEST(Undo, ItsMemoryIsBounded) {
  LineBuffer buffer;
  UndoHistory history;
  undo_settle(history, buffer);
  for (int i = 0; i < 200; ++i) {
    LineNode* node = new_line_node();
    node->line_end.assign(HARD_END);
    link_block_before(buffer, node, node, nullptr);
  }
  undo_record(history, buffer);
  // Each change keeps 200 lines of 80 columns in 240 bytes ("€" is 3): about 50 KB.
  const auto line_of = [](std::size_t i) {
    std::string text;
    for (int k = 0; k < 79; ++k) text += "\xe2\x82\xac";
    return text + static_cast<char>('a' + i % 26);
  };
  const std::size_t changes = UNDO_MEMORY_MAX / (200 * 240) + 20;
  for (std::size_t i = 0; i < changes; ++i) {
    for (LineNode* p = buffer.head; p; p = p->next) {
      note_text_change(buffer, p);
      p->text = line_of(i);
    }
    undo_record(history, buffer);
  }
  EXPECT_LT(undo_depth(history), changes);
  EXPECT_GT(undo_depth(history), changes / 2);
  ASSERT_TRUE(undo_last(history, buffer));  // the newest comes back
  EXPECT_EQ(buffer.head->text, line_of(changes - 2));
  buffer.journal = nullptr;
  clear_buffer(buffer);
}

// A change to all 65535 lines (N) comes back whole (bench/buffer_commands times it).
TEST(Undo, AChangeToEveryLineOfAFullText) {
  Rig rig;
  for (int i = 0; i < 65535; ++i) {
    LineNode* node = new_line_node();
    node->text = "a line of text that fills a good part of the width of the screen " + std::to_string(i);
    node->line_end.assign(HARD_END);
    link_block_before(call.buffer, node, node, nullptr);
  }
  line_count(call.buffer);
  undo_settle(call_undo, call.buffer);
  clear_buffer(call.buffer);  // N: every line gone
  ASSERT_TRUE(undo_last(call_undo, call.buffer));
  EXPECT_EQ(line_count(call.buffer), 65535);
  EXPECT_EQ(line_at(call.buffer, 65535)->text, "a line of text that fills a good part of the width of the screen 65534");
  clear_buffer(call.buffer);
}

}  // namespace

namespace {

// -E1 shows the new commands as a third menu line; U without rz says so and changes nothing.
TEST(NewCommands, AThirdMenuLineAndAnUploadWithoutRz) {
  ScratchDir dir;
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", dir.path().c_str(), 1);  // nowhere an rz is
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-E1"},
                             {caller("kept\r"), caller("\r"), caller("U"), caller("S"), caller("\r"), caller("Q"), caller("Y")});
  EXPECT_EQ(s.run(), 0);
  setenv("PATH", path.c_str(), 1);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("[L]oad [A]ppnd [P]rtSve [$]Dir [V]iew\r\n[K]Spell [Z]Undo [U]pload [W]Find\r\n->  "));
  EXPECT_THAT(s.to_caller, testing::HasSubstr("No upload here: the receiving program (rz, from lrzsz) is not installed."));
  EXPECT_EQ(dir.read("NOTE.TXT"), "kept\r\n");
}

}  // namespace
