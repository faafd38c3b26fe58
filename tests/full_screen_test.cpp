// The full-screen editor: whole calls typed on it, the bytes the caller gets, the file saved
// (what the line editor saves for the same text), and its text model on its own.
#include "support/test_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "base/call.h"
#include "base/edit_keys.h"
#include "buffer/line_buffer.h"
#include "buffer/undo.h"
#include "files/drafts.h"
#include "comm/paste.h"
#include "console/screen.h"
#include "fullscreen/clipboard.h"
#include "fullscreen/editor.h"
#include "fullscreen/find.h"
#include "fullscreen/quote_picker.h"
#include "fullscreen/screen_view.h"
#include "fullscreen/text_model.h"
#include "base/text_ops.h"
#include "support/door_log_capture.h"
#include "support/draft_folder.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "text/colour_codes.h"
#include "text/columns.h"

namespace {

Session full_screen_call(std::vector<std::string> args, std::vector<Step> script) {
  args.insert(args.end(), {"-B38400", "-G1", "-L24", "-W80"});
  return remote_session(args, std::move(script));
}

// What the caller was sent between marks, the marks taken at waits of the script.
struct Marks {
  Session* session = nullptr;
  std::vector<std::size_t> at;
  Step mark() {
    return look([this] { at.push_back(session->to_caller.size()); });
  }
  std::string between(std::size_t i) const { return session->to_caller.substr(at[i], at[i + 1] - at[i]); }
};

const std::string PARAGRAPH =
    "The quick brown fox jumps over the lazy dog while the editor wraps each line at its margin, "
    "and every word that does not fit moves down to the next line as the caller goes on typing "
    "without ever pressing Enter in the middle of it";

// A typed character sends itself, a cursor key a cursor move, nothing more.
TEST(FullScreen, ATypedCharacterSendsOnlyItselfAndAMoveOnlyTheCursor) {
  ScratchDir dir;
  Marks marks;
  Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1"},
                               {caller("ab"), marks.mark(), caller("c"), marks.mark(), caller("\x1b[D"), marks.mark(),
                                caller("x"), marks.mark(), caller("\x1b[H"), marks.mark(), caller("\x1a"), caller("\r")});
  marks.session = &s;
  EXPECT_EQ(s.run(), 0);
  ASSERT_EQ(marks.at.size(), 5u);
  EXPECT_EQ(marks.between(0), "c");
  EXPECT_EQ(marks.between(1), "\x1b[3;3H");
  EXPECT_EQ(marks.between(2), "xc\x1b[3;4H");  // the rest of the line from the insertion on
  EXPECT_EQ(marks.between(3), "\x1b[3;1H");
  EXPECT_EQ(dir.read("NOTE.TXT"), "abxc\r\n");
  EXPECT_THAT(s.to_caller, testing::HasSubstr(" ^Z Save  ^A Abort  ^O Quote  ESC Menu  F1 Help"));
  EXPECT_THAT(s.to_caller, testing::HasSubstr("30 min left"));
}

// The same words typed on the full screen and in the line editor give the same file, soft
// line ends included (the family's BBS form keeps them).
TEST(FullScreen, ASaveWritesWhatTheLineEditorWrites) {
  std::string line_editor, full_screen;
  for (const bool full : {false, true}) {
    ScratchDir dir;
    dir.write("MSGTMP", "Quoted\r");
    dir.write("MSGTMP.HDR", "FROM Alice\r\nSUBJ Hello\r\n");
    Session s = full ? full_screen_call({"MSGTMP", "-F1"}, {caller(PARAGRAPH), caller("\x1a")})
                     : full_screen_call({"MSGTMP"}, {caller(PARAGRAPH + "\r"), caller("\r"), caller("S")});
    EXPECT_EQ(s.run(), 0) << full;
    (full ? full_screen : line_editor) = dir.read("MSGTMP");
  }
  EXPECT_EQ(full_screen, line_editor);
  EXPECT_THAT(full_screen, testing::HasSubstr(" \x8d"));
}

// Enter splits a line, Backspace at a line's start joins it back, Del at a line's end too;
// the paragraph re-wraps as it changes.
TEST(FullScreen, SplitJoinAndRewrap) {
  ScratchDir dir;
  Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1"},
                               {caller("first second"), caller("\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\r"), caller("\b"),
                                caller("\r"), caller("\x1b[A\x1b[F\x1b[3~"), caller("\x1b[4~\r" + PARAGRAPH), caller("\x1a"),
                                caller("\r")});
  EXPECT_EQ(s.run(), 0);
  const auto lines = text_lines(dir.read("NOTE.TXT"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "first second");
  std::string rejoined;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    EXPECT_LE(text_columns(lines[i]), 71u) << lines[i];
    rejoined += (rejoined.empty() ? "" : " ") + lines[i];
  }
  EXPECT_EQ(rejoined, PARAGRAPH);
}

// ESC alone (nothing after it within a quarter of a second) gives the line editor's own menu
// with every command; C comes back to the same place.
TEST(FullScreen, EscGivesTheMenuAndCComesBack) {
  ScratchDir dir;
  Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1"},
                               {caller("one"), caller("\x1b"), wait_ms(300), caller("R"), caller("C"), caller(" two"),
                                caller("\x1a"), caller("\r")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("[C]ontinue [I]nsert [D]elete [R]ead"));
  EXPECT_THAT(s.to_caller, testing::HasSubstr("001: \x1b[0;1;32mone\r\n"));  // R lists the text
  EXPECT_EQ(dir.read("NOTE.TXT"), "one two\r\n");
}

// Ctrl-A asks first; in a reply the abort is exit 1 with the message file gone, and no draft.
TEST(FullScreen, CtrlAAbortsAfterAsking) {
  ScratchDir dir;
  dir.write("MSGTMP", "Quoted\r");
  dir.write("MSGTMP.HDR", "FROM Alice\r\nSUBJ Hello\r\n");
  Session s = full_screen_call({"MSGTMP", "-F1"}, {caller("text"), caller("\x01"), caller("N"), caller("\x01"), caller("Y")});
  EXPECT_EQ(s.run(), 1);
  EXPECT_EQ(occurrences(s.to_caller, "Abort this message? (y-N) "), 2);
  EXPECT_FALSE(dir.exists("MSGTMP"));
}

// -F1 needs ANSI: without it the line editor, and the log says why; -F2 asks the caller.
TEST(FullScreen, TheSwitchAndTheQuestion) {
  {
    ScratchDir dir;
    DoorLogCapture log(dir);
    Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-F1"}, {caller("plain\r"), caller("\r"), caller("S"),
                                                                       caller("\r"), caller("Q"), caller("Y")});
    EXPECT_EQ(s.run(), 0);
    EXPECT_THAT(s.to_caller, testing::HasSubstr("001: plain"));
    EXPECT_THAT(log.text(), testing::HasSubstr("no ANSI"));
  }
  for (const char* answer : {"Y", "N"}) {
    ScratchDir dir;
    Session s = full_screen_call({"NOTE.TXT", "-S1", "-F2"}, {caller(answer), caller("x")});
    s.run();
    EXPECT_THAT(s.to_caller, testing::HasSubstr("Full-screen editor? (Y-n) "));
    EXPECT_EQ(s.to_caller.find(FULL_SCREEN_HINTS) != std::string::npos, std::string(answer) == "Y") << answer;
  }
}

// The answer to -F2's question is kept for the caller beside his drafts: asked once.
TEST(FullScreen, TheAnswerIsRememberedForTheCaller) {
  ScratchDir dir;
  std::optional<DraftFolder> drafts(std::in_place, dir);
  dir.write("ONLINE.ORV", "Bob Caller");
  Session first = full_screen_call({"NOTE.TXT", "-S1", "-F2"}, {caller("N")});
  first.run();
  Session again = full_screen_call({"NOTE.TXT", "-S1", "-F2"}, {caller("y")});
  again.run();
  dir.write("ONLINE.ORV", "Carol Caller");
  Session other = full_screen_call({"NOTE.TXT", "-S1", "-F2"}, {caller("Y")});
  other.run();
  std::string choice = drafts->file("Bob Caller");
  drafts.reset();
  EXPECT_THAT(first.to_caller, testing::HasSubstr("Full-screen editor? (Y-n) "));
  EXPECT_THAT(again.to_caller, testing::Not(testing::HasSubstr("Full-screen editor?")));
  EXPECT_THAT(again.to_caller, testing::HasSubstr("7--]"));  // the line editor's ruler, as answered
  EXPECT_EQ(again.to_caller.find(FULL_SCREEN_HINTS), std::string::npos);
  EXPECT_THAT(other.to_caller, testing::HasSubstr("Full-screen editor? (Y-n) "));
  struct stat st{};
  choice.replace(choice.size() - 6, 6, ".choice");  // beside the caller's draft
  ASSERT_EQ(stat(choice.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A choice file is only what we wrote: one planted by another user, a link, one others can
// write, or one too big to be ours is no answer, and the caller is asked.
TEST(FullScreen, APlantedChoiceIsNoAnswer) {
  const std::string kept = "SCRIVO CHOICE 1\nfull-screen no\n";
  const std::string huge = kept + std::string(16 * 1024 * 1024, '#') + "\n";
  const struct {
    const char* name;
    mode_t mode;
    bool link;
    const std::string* text;
    uid_t owner;  // another owner than the caller's
    bool asked;
  } cases[] = {{"mode 0666", 0666, false, &kept, 0, true},
               {"a link to it", 0600, true, &kept, 0, true},
               {"owned by another user", 0600, false, &kept, 4242, true},
               {"huge", 0600, false, &huge, 0, true},
               {"our own", 0600, false, &kept, 0, false}};
  for (const auto& c : cases) {
    if (c.owner != 0 && geteuid() != 0) continue;  // only root can plant another user's file
    ScratchDir dir;
    DraftFolder drafts(dir);
    dir.write("ONLINE.ORV", "Bob Caller");
    std::string choice = drafts.file("Bob Caller");
    choice.replace(choice.size() - 6, 6, ".choice");
    std::string error;
    ASSERT_TRUE(write_draft(drafts.path, Draft{1, "Bob Caller", {}}, error));  // makes the folder
    remove_draft(drafts.path, "Bob Caller");
    dir.write("planted", *c.text);
    chmod("planted", c.mode);
    ASSERT_EQ(c.owner != 0 ? chown("planted", c.owner, c.owner) : 0, 0);
    ASSERT_EQ(c.link ? symlink((dir.path() + "/planted").c_str(), choice.c_str()) : rename("planted", choice.c_str()), 0);
    Session s = full_screen_call({"NOTE.TXT", "-S1", "-F2"}, {caller("N")});
    s.run();
    EXPECT_EQ(s.to_caller.find("Full-screen editor? (Y-n) ") != std::string::npos, c.asked) << c.name;
  }
}

// With no -W, -L or window report the terminal is asked: the cursor sent to the far corner,
// its report read (what is typed around it is still typed), the screen laid out to fit.
TEST(FullScreen, TheTerminalIsAskedItsSize) {
  ScratchDir dir;
  Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-G1", "-F1"},
                             {caller("a\x1b[30;60Rb"), caller("\x1a"), caller("\r")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_THAT(s.to_caller, testing::HasSubstr("\x1b" "7\x1b[999;999H\x1b[6n\x1b" "8"));
  EXPECT_THAT(s.to_caller, testing::HasSubstr("\x1b[30;1H\x1b[0;1;37;44m ^Z Save"));  // the hints on the last row
  EXPECT_EQ(call.settings.width, 60);
  EXPECT_EQ(dir.read("NOTE.TXT"), "ab\r\n");
}

// The call's rules hold on the full screen as in the line editor: the family's restricted form
// takes ASCII only, -Z stops new lines (a bell), the time warning is followed by the whole
// screen drawn again, and at the time limit the reply is saved.
TEST(FullScreen, TheCallsRulesHold) {
  {
    ScratchDir dir;
    dir.write("MSGTMP", "Quoted\r");
    dir.write("MSGTMP.HDR", "FROM Alice\r\n");
    Session s = full_screen_call({"MSGTMP", "-F1", "-U1"}, {caller("caf\xc3\xa9 \x02x"), caller("\x1a")});  // a control code is a key, not text
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(dir.read("MSGTMP"), "caf x\r");
  }
  {
    ScratchDir dir;
    Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1", "-Z2"}, {caller("a\rb"), caller("\rc"), caller("\x1a"), caller("\r")});
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(dir.read("NOTE.TXT"), "a\r\nbc\r\n");
    EXPECT_THAT(s.to_caller, testing::HasSubstr("\a"));
  }
  ScratchDir dir;
  dir.write("MSGTMP", "Quoted\r");
  dir.write("MSGTMP.HDR", "FROM Alice\r\n");
  Session s = full_screen_call({"MSGTMP", "-F1", "-T3"}, {caller("typed"), wait_seconds(70), caller("x"), wait_seconds(200)});
  EXPECT_EQ(s.run(), 0);
  const std::size_t warned = s.to_caller.find("WARNING: 1 minutes remaining for this call.");
  ASSERT_NE(warned, std::string::npos);
  EXPECT_NE(s.to_caller.find("\x1b[2J", warned), std::string::npos);  // drawn again after it
  EXPECT_EQ(dir.read("MSGTMP"), "typedx\r");  // saved at the time limit
}

// A caller who hangs up leaves his text as a draft, the line being typed included.
TEST(FullScreen, AHangUpKeepsADraft) {
  ScratchDir dir;
  DraftFolder drafts(dir);
  dir.write("ONLINE.ORV", "Bob Caller");
  Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1"}, {caller("kept line\rsecond half")});
  EXPECT_EQ(s.run(), 2);
  EXPECT_THAT(dir.read("state/drafts/" + draft_file_name("Bob Caller")), testing::HasSubstr("Hkept line\nHsecond half\n"));
}

// The quote window, by Ctrl-Q or Ctrl-O (where the terminal keeps Ctrl-Q for flow control):
// the lines of the message being answered, marked and put in at the cursor.
TEST(FullScreen, TheQuoteWindowPutsInTheMarkedLines) {
  for (const char* key : {"\x11", "\x0f"}) {
    ScratchDir dir;
    dir.write("MSGINF", "Bob Caller\r\nAlice Caller\r\nHello\r\n1\r\nGeneral\r\nNO\r\n");
    dir.write("QUOTES.TXT", "first quoted\r\nsecond quoted\r\nthird quoted\r\n");
    Session s = full_screen_call({"MSGTMP", "-F1"}, {caller(key), caller(" "), caller("\x1b[B"), caller(" "), caller("\r"),
                                                     caller("my answer"), caller("\x1a")});
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(dir.read("MSGTMP"), " AC> first quoted\r\n AC> third quoted\r\nmy answer\r\n");
  }
}

// The quote window reopened starts where it was left, with nothing marked; / finds a word.
TEST(FullScreen, TheQuoteWindowRemembersAndFinds) {
  ScratchDir dir;
  dir.write("MSGINF", "Bob Caller\r\nAlice Caller\r\nHello\r\n1\r\nGeneral\r\nNO\r\n");
  dir.write("QUOTES.TXT", "first quoted\r\nsecond quoted\r\nthe Third one\r\nfourth quoted\r\n");
  Session s = full_screen_call({"MSGTMP", "-F1"},
                               {caller("\x0f"), caller("/"), caller("THIRD\r"), caller("\x1b"), wait_ms(600),  // left at line 3
                                caller("\x0f"), caller("\x1b[B"), caller(" "), caller("\r"), caller("mine"), caller("\x1a")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("MSGTMP"), " AC> fourth quoted\r\nmine\r\n");
}

TEST(QuotePicker, StartsWhereItWasLeftAndFindsRound) {
  const std::vector<std::string> lines = {"alpha", "Beta", "gamma", "beta again"};
  QuotePicker picker(lines.size(), 2);
  EXPECT_EQ(picker.at(), 2u);
  EXPECT_EQ(picker.key('/'), QuotePicker::FIND);
  picker.find_next(lines, "BETA");
  EXPECT_EQ(picker.at(), 3u);
  picker.find_next(lines, "beta");
  EXPECT_EQ(picker.at(), 1u);  // round to the first
  EXPECT_EQ(QuotePicker(lines.size(), 9).at(), 0u);
}

// The text model alone: a paragraph typed a character at a time keeps every line within its
// columns and its text whole; deleting lets the words move back up.
TEST(TextModel, TypingAndDeletingRewrapAParagraph) {
  LineBuffer buffer;
  TextModel m(buffer);
  m.attach(20, 65535);
  const std::string words = "one two three four five six seven eight nine ten eleven twelve";
  for (const char c : words) ASSERT_TRUE(m.insert(static_cast<uint8_t>(c)));
  std::string joined;
  for (const LineNode* p = buffer.head; p; p = p->next) {
    EXPECT_LE(text_columns(p->text), 20u) << p->text;
    joined += p->text + separator(p);
  }
  EXPECT_EQ(joined, words);
  EXPECT_EQ(m.cursor().line, buffer.tail);
  m.text_start();
  for (int i = 0; i < 4; ++i) m.delete_forward();  // "one " goes: the words move up
  joined.clear();
  for (const LineNode* p = buffer.head; p; p = p->next) joined += p->text + separator(p);
  EXPECT_EQ(joined, words.substr(4));
  EXPECT_EQ(buffer.head->text, "two three four five");
  m.detach();
  clear_buffer(buffer);
}

}  // namespace

namespace {

// A text for the model, a line a row: "~" at a line's end is a word wrap (the soft end that
// stands for a space), "+" a word cut at the margin, nothing a paragraph's end; "^" is the
// cursor.
void build_text(LineBuffer& buffer, const std::vector<std::string>& rows) {
  for (std::string row : rows) {
    const char* end = HARD_END;
    if (!row.empty() && row.back() == '~') end = SOFT_END, row.pop_back();
    else if (!row.empty() && row.back() == '+') end = "\x8d", row.pop_back();
    if (const std::size_t mark = row.find('^'); mark != std::string::npos) row.erase(mark, 1);
    LineNode* node = new_line_node();
    node->text = row;
    node->line_end.assign(end);
    link_block_before(buffer, node, node, nullptr);
  }
  line_count(buffer);
}

// The cursor placed where "^" stands, by the model's own moves.
void place_cursor(TextModel& model, const std::vector<std::string>& rows) {
  model.text_start();
  for (const std::string& row : rows) {
    const std::size_t mark = row.find('^');
    if (mark == std::string::npos) {
      model.down();
      model.home();
      continue;
    }
    while (model.cursor().at < mark) model.right();
    return;
  }
}

std::vector<std::string> text_rows_of(const LineBuffer& buffer, const TextModel& model) {
  std::vector<std::string> rows;
  for (const LineNode* p = buffer.head; p; p = p->next) {
    std::string row = p->text;
    if (p == model.cursor().line) row.insert(model.cursor().at, "^");
    if (p->line_end.view() == SOFT_END) row += "~";
    else if (p->line_end.view() == "\x8d") row += "+";
    rows.push_back(row);
  }
  return rows;
}

// A model of its own text (no call's), laid out from rows as build_text reads them, the cursor
// where "^" stands; the text freed at the end.
struct ModelOf {
  LineBuffer buffer;
  TextModel model{buffer};
  ModelOf(const std::vector<std::string>& rows, std::size_t columns) {
    build_text(buffer, rows);
    model.attach(columns, 65535);
    place_cursor(model, rows);
  }
  ~ModelOf() {
    model.detach();
    clear_buffer(buffer);
  }
  std::vector<std::string> rows() const { return text_rows_of(buffer, model); }
};

constexpr uint32_t BS = KEY_BACKSPACE, ENTER = KEY_ENTER, DEL = FS_DELETE, INS = FS_INSERT;

// A table's case: a text (see build_text), the keys typed, the text they leave.
struct KeysCase {
  const char* name;
  std::vector<std::string> before;
  std::vector<uint32_t> keys;
  std::vector<std::string> after;
};
// The keys into a model of columns: every edit keeps the model's invariant (with edit_keys_only,
// every key is one the model takes as an edit key), and the text ends as the case says.
void expect_keys_give(const KeysCase& c, std::size_t columns, bool edit_keys_only = false) {
  ModelOf m(c.before, columns);
  for (const uint32_t key : c.keys) {
    bool done = true;
    const bool edit_key = m.model.apply_key(key, 5, done);
    if (edit_keys_only) {
      EXPECT_TRUE(edit_key) << c.name;
    }
    if (!edit_key) m.model.insert(key);
    EXPECT_STREQ(m.model.model_fault(), "") << c.name;
  }
  EXPECT_EQ(m.rows(), c.after) << c.name;
}

// The model's edits as tables: a text and the keys in, the lines and the cursor out. Each
// key is an edit key of the full screen or a character typed.
TEST(TextModel, EachEditGivesTheseLinesAndThisCursor) {
  const struct {
    const char* name;
    std::size_t columns;
    std::vector<std::string> before;
    std::vector<uint32_t> keys;
    std::vector<std::string> after;
  } cases[] = {
      {"a word past the margin moves down", 20, {"one two three four^"}, {' ', 'f', 'i', 'v', 'e'},
       {"one two three four~", "five^"}},
      {"a line that exactly fits stays whole", 20, {"one two three four^"}, {'x', 'y'}, {"one two three fourxy^"}},
      {"one column more breaks it", 20, {"one two three four^"}, {'x', 'y', 'z'}, {"one two three~", "fourxyz^"}},
      {"a word ending at the margin stays on its line", 20, {"one two three fourxy^"}, {' ', 'z'},
       {"one two three fourxy~", "z^"}},
      {"a space typed inside a word lets its first part up", 20, {"one two three~", "four^teen five"}, {' '},
       {"one two three four~", "^teen five"}},
      {"typing in the middle re-wraps the paragraph on", 20, {"one ^two three four~", "five six"}, {'n', 'e', 'w', ' '},
       {"one new ^two three~", "four five six"}},
      {"words of the next line move up at a space", 20, {"one^ two three four~", "five six"}, {BS, BS, BS},
       {"^ two three four five~", "six"}},
      {"a whole next line moves up", 20, {"one two three^ four~", "five"}, {BS, BS, BS, BS, BS, BS},
       {"one two^ four five"}},
      {"a whole next line that exactly fills the room moves up", 20, {"one two three^ x~", "fourfi"}, {BS, BS},
       {"one two thr^ x fourfi"}},
      {"Backspace at a line's start joins it to the one before", 20, {"abc", "^def"}, {BS}, {"abc^def"}},
      {"Del at a line's end joins the next", 20, {"abc^", "def"}, {DEL}, {"abc^def"}},
      {"a joined line keeps its word wrap", 20, {"abc", "^def~", "ghi"}, {BS}, {"abc^def ghi"}},
      {"a join past the margin re-wraps", 20, {"one two three", "^four five six"}, {BS},
       {"one two three^four~", "five six"}},
      {"Enter ends a paragraph at the cursor", 20, {"one two^ three"}, {ENTER}, {"one two", "^ three"}},
      {"Enter at a wrapped line's start ends the paragraph before it (its space kept)", 20,
       {"one two three four~", "^five"}, {ENTER}, {"one two three four ", "^five"}},
      {"a word longer than a line is cut at the margin", 10, {"^"}, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'},
       {"abcdefghij+", "kl^"}},
      {"Backspace over a cut word's start takes its last letter", 10, {"abcdefghij+", "^kl"}, {BS},
       {"abcdefghi+", "^kl"}},
      {"the cut word's rest erased: the line before ends the paragraph", 10, {"abcdefghij+", "kl^"}, {BS, BS, BS},
       {"abcdefghi^"}},
      {"Ins then typing overwrites", 20, {"^abc"}, {INS, 'X', 'Y'}, {"XY^c"}},
      {"Tab is four spaces", 20, {"a^b"}, {KEY_TAB}, {"a    ^b"}},
  };
  for (const auto& c : cases) expect_keys_give({c.name, c.before, c.keys, c.after}, c.columns);
}

// Find: case folded by Unicode's rules, accents typed apart or together, across a word wrap,
// never inside a character's folded form, round to the text's start once.
TEST(Find, MatchesAsTheTextReads) {
  const std::string E_ACUTE = "\xc3\xa9", E_AND_ACCENT = "e\xcc\x81";
  const struct {
    const char* name;
    std::vector<std::string> text;  // "^" the cursor, "~" a word wrap
    std::string what;
    bool found, wrapped;
    std::size_t start_line, start_at, end_line, end_at;
  } cases[] = {
      {"across a word wrap", {"^the quick brown~", "fox jumps"}, "BROWN FOX", true, false, 0, 10, 1, 3},
      {"an accent typed apart matches it typed with its letter (at the cursor: found round)", {"^une " + E_ACUTE + "cole"},
       "UNE " + E_AND_ACCENT + "COLE", true, true, 0, 0, 0, 10},
      {"Strasse matches Straße", {"^in der Stra\xc3\x9f" "e"}, "STRASSE", true, false, 0, 7, 0, 14},
      {"no match inside a character's folded form", {"^Stra\xc3\x9f" "e"}, "as", false, false, 0, 0, 0, 0},
      {"after the cursor, then round", {"one fox", "two f^ox"}, "fox", true, true, 0, 4, 0, 7},
      {"none", {"^nothing here"}, "fox", false, false, 0, 0, 0, 0},
      {"across a cut word, with no space", {"^abcdefgh+", "ijk"}, "ghij", true, false, 0, 6, 1, 2},
      {"never between a letter and its accent", {"x^ cafe\xcc\x81 cafe"}, "cafe", true, false, 0, 9, 0, 13},
      {"never across a paragraph's end", {"^one", "two"}, "one two", false, false, 0, 0, 0, 0},
      {"the cursor's own line before it, round", {"fox and ^dog"}, "fox", true, true, 0, 0, 0, 3},
      {"not past the cursor going round", {"dog ^and fox"}, "dog and", true, true, 0, 0, 0, 7},
  };
  for (const auto& c : cases) {
    ModelOf m(c.text, 40);
    bool wrapped = false;
    const auto match = find_after(m.buffer, TextSpot{m.model.cursor().line, m.model.cursor().at}, c.what, wrapped);
    ASSERT_EQ(match.has_value(), c.found) << c.name;
    if (!match) continue;
    EXPECT_EQ(wrapped, c.wrapped) << c.name;
    const auto index = [&](const LineNode* p) {
      std::size_t n = 0;
      for (const LineNode* q = m.buffer.head; q != p; q = q->next) ++n;
      return n;
    };
    EXPECT_EQ(index(match->start.line), c.start_line) << c.name;
    EXPECT_EQ(match->start.at, c.start_at) << c.name;
    EXPECT_EQ(index(match->end.line), c.end_line) << c.name;
    EXPECT_EQ(match->end.at, c.end_at) << c.name;
  }
}

// Ctrl-F on the full screen: A replaces every match from the cursor on, the paragraph
// re-wraps, and the run is one change for Ctrl-U; R one at a time, N passes one by.
TEST(FullScreen, FindAndReplace) {
  const struct {
    const char* name;
    std::vector<Step> keys;
    std::string saved;
  } cases[] = {
      {"all", {caller("a"), caller("cat\r")}, "The cat and the cat and the cat are quick.\r\n"},
      {"one, pass one, one", {caller("r"), caller("cat\r"), caller("n"), caller("r"), caller("\x1b"), wait_ms(600)},
       "The cat and the fox and the cat are quick.\r\n"},
      {"all, undone", {caller("a"), caller("cat\r"), caller("\x15")}, "The fox and the fox and the fox are quick.\r\n"},
      {"stopped", {caller("\x1b"), wait_ms(600)}, "The fox and the fox and the fox are quick.\r\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    std::vector<Step> script = {caller("The fox and the fox and the fox are quick."), caller("\x1b[1;5H"), caller("\x06"),
                                caller("FOX\r")};
    script.insert(script.end(), c.keys.begin(), c.keys.end());
    script.insert(script.end(), {caller("\x1a"), caller("\r")});
    Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1"}, script);
    EXPECT_EQ(s.run(), 0) << c.name;
    EXPECT_EQ(dir.read("NOTE.TXT"), c.saved) << c.name;
    EXPECT_THAT(s.to_caller, testing::HasSubstr("Found: Enter or N next, R replace, A all, ESC stop")) << c.name;
  }
}

// Cut and paste: cuts one after another gather; a cut after another key starts the clipboard
// afresh; a paste goes above the cursor's line, as often as wanted, a paragraph's soft ends kept
// inside it and its last line ending the paragraph.
TEST(TextModel, CutLinesGatherAndPasteAsOftenAsWanted) {
  const struct {
    const char* name;
    std::vector<std::string> before;
    std::vector<char> ops;  // y: cut (gathering while cuts follow cuts), d: down, l: right, v: paste
    std::vector<std::string> after;
    std::size_t clipped;
  } cases[] = {
      {"two cuts gather, one paste", {"^a", "b", "c", "d"}, {'y', 'y', 'd', 'v'}, {"c", "a", "b", "^d"}, 2},
      {"a paste twice", {"^a", "b", "c"}, {'y', 'v', 'v'}, {"a", "a", "^b", "c"}, 1},
      {"a key between cuts starts afresh", {"^a", "b", "c", "d"}, {'y', 'd', 'y', 'v'}, {"b", "c", "^d"}, 1},
      {"a paragraph's lines keep their wrap", {"^one two~", "three", "x"}, {'y', 'y', 'v'}, {"one two~", "three", "^x"}, 2},
      // Above the line, never splitting it: the cursor stays where it was in it.
      {"the cursor inside its line", {"^cut me", "Hello world"}, {'y', 'l', 'l', 'l', 'l', 'l', 'v'}, {"cut me", "Hello^ world"}, 1},
      {"above a paragraph's second line, which then begins one", {"^x", "one two~", "three"}, {'y', 'd', 'v'},
       {"one two", "x", "^three"}, 1},
  };
  for (const auto& c : cases) {
    ModelOf m(c.before, 20);
    Clipboard clipboard;
    bool cutting = false;
    for (const char op : c.ops) {
      bool done = true;
      if (op == 'y') done = clipboard.cut(m.model, cutting);
      if (op == 'd') m.model.down();
      if (op == 'l') m.model.right();
      if (op == 'v') done = clipboard.paste(m.model);
      EXPECT_TRUE(done) << c.name;
      cutting = op == 'y';
      EXPECT_STREQ(m.model.model_fault(), "") << c.name;
    }
    EXPECT_EQ(m.rows(), c.after) << c.name;
    EXPECT_EQ(clipboard.lines().size(), c.clipped) << c.name;
  }
}

// On the full screen each cut and each paste is one change for undo (Ctrl-U).
TEST(FullScreen, EachCutAndPasteIsOneChangeToUndo) {
  ScratchDir dir;
  Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1"},
                               {caller("a\rb\rc"), caller("\x1b[A"), caller("\x1b[A"), caller("\x19"), caller("\x19"),
                                caller("\x16"), caller("\x16"), caller("\x15"), caller("\x1a"), caller("\r")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "a\r\nb\r\nc\r\n");  // cut a, b; pasted twice; the second paste undone
}

// Keys every terminal can send: WordStar's diamond moves as the arrows do, Ctrl-G deletes at
// the cursor, and Backspace is 08h or 7Fh.
TEST(TextModel, TheDiamondCtrlGAndBothBackspaces) {
  constexpr uint32_t CTRL_D = 4, CTRL_E = 5, CTRL_G = 7, CTRL_S = 19, CTRL_X = 24;
  const KeysCase cases[] = {
      {"Ctrl-X down, Ctrl-E up", {"ab^c", "def"}, {CTRL_X}, {"abc", "de^f"}},
      {"Ctrl-E up", {"abc", "de^f"}, {CTRL_E}, {"ab^c", "def"}},
      {"Ctrl-S left, Ctrl-D right", {"ab^c"}, {CTRL_S, CTRL_S, CTRL_D}, {"a^bc"}},
      {"Ctrl-G deletes the character at the cursor", {"a^bc"}, {CTRL_G}, {"a^c"}},
      {"Backspace as 08h and as 7Fh", {"abc^"}, {KEY_BACKSPACE, 0x7F}, {"a^"}},
  };
  for (const KeysCase& c : cases) expect_keys_give(c, 20, true);
}

// Colour codes (pipe codes here, as they can be written in a row) take no column: the wrap
// leaves them out, Backspace and Del take the character beside them and leave them, the
// cursor keys step over them to the next character.
TEST(TextModel, ColourCodesTakeNoColumnAndStayWhole) {
  set_text_codes(ColourForm::PIPE);
  const KeysCase cases[] = {
      {"a code takes no column: the line still fits", {"one two three four^"}, {'|', '0', '4', 'x', 'y'},
       {"one two three four|04xy^"}},
      {"Backspace takes the character before the codes", {"ab|04c^"}, {BS, BS}, {"a|04^"}},
      {"with only codes before the cursor Backspace takes the last", {"|04|01^"}, {BS}, {"|04^"}},
      {"Left steps over a code", {"ab|04c^"}, {FS_LEFT, FS_LEFT}, {"a^b|04c"}},
      {"Right steps over a code", {"a^b|04c"}, {FS_RIGHT, FS_RIGHT}, {"ab|04c^"}},
      {"Del takes the character after the codes", {"ab^|04c"}, {DEL}, {"ab^|04"}},
  };
  for (const KeysCase& c : cases) expect_keys_give(c, 20);
  set_text_codes(ColourForm::NONE);
}

// The quote window's keys: Space marks a line and moves on, A marks all, Enter puts the marked
// lines in front of the cursor's line (split at the cursor), ESC puts nothing in.
TEST(TextModel, TheQuoteWindowsKeysPutInTheseLines) {
  const std::vector<std::string> quotes = {"first", "second", "third"};
  const struct {
    const char* name;
    std::vector<std::string> before;
    std::vector<uint32_t> keys;
    std::vector<std::string> after;
  } cases[] = {
      {"Space, Down, Space, Enter", {"my answer^"}, {' ', FS_DOWN, ' ', '\r'}, {"my answer", "first", "third", "^"}},
      {"A and Enter", {"^my answer"}, {'A', '\r'}, {"first", "second", "third", "^my answer"}},
      {"Space twice on a line unmarks it", {"^x"}, {' ', FS_UP, ' ', '\r'}, {"^x"}},
      {"ESC after marking", {"my ^answer"}, {'A', 27}, {"my ^answer"}},
      {"Space at the last line stays there", {"^x"}, {FS_DOWN, FS_DOWN, FS_DOWN, ' ', ' ', '\r'}, {"^x"}},
  };
  for (const auto& c : cases) {
    ModelOf m(c.before, 20);
    QuotePicker picker(quotes.size());
    for (const uint32_t key : c.keys) {
      const QuotePicker::Outcome outcome = picker.key(key);
      if (outcome == QuotePicker::PUT_IN) put_in_quotes(m.model, quotes, picker.marked());
      if (outcome != QuotePicker::CHOOSING) break;
    }
    EXPECT_EQ(m.rows(), c.after) << c.name;
  }
}

}  // namespace

namespace {

// The header's minutes and the SysOp's status row say the same at the same moment.
TEST(FullScreen, TheHeaderAndTheStatusRowAgreeOnTheMinutes) {
  ScratchDir dir;
  std::string status;
  Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1", "-T30"},
                               {caller("x"), wait_seconds(61), caller("y"), look([&] { status = screen_row(24); }),
                                caller("\x1a"), caller("\r"), caller("Q"), caller("Y")});
  s.run();
  EXPECT_THAT(s.to_caller, testing::HasSubstr("\x1b[1;68H\x1b[0;1;37;44m28"));  // 1739 s: "30 min left" made "28 min left"
  EXPECT_THAT(status, testing::EndsWith("028 mins")) << status;
}

}  // namespace

namespace {

// Ctrl-Z on an empty text says why nothing is saved, on the hints' row until the next key;
// leaving the full screen for a question puts the cursor at the top, not mid-row.
TEST(FullScreen, ASaveOfNothingIsSaidAndQuestionsStartAtARowsStart) {
  ScratchDir dir;
  Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1"}, {caller("\x1a"), caller("x"), caller("\x1a"), caller("\r"),
                                                            caller("Q"), caller("Y")});
  s.run();
  EXPECT_THAT(s.to_caller, testing::HasSubstr("Nothing to save: the text is empty."));
  EXPECT_THAT(s.to_caller, testing::HasSubstr("\x1b[0m\x1b[2J\x1b[1;1HEnter filename: "));
  EXPECT_EQ(dir.read("NOTE.TXT"), "x\r\n");
}

}  // namespace

namespace {

// Ctrl-Y: the cursor's line goes; a paragraph it ended ends on the line before, and no word is
// glued to another.
TEST(TextModel, DeletingALine) {
  const struct {
    const char* name;
    std::vector<std::string> before, after;
  } cases[] = {
      {"a paragraph's middle line", {"one two~", "thr^ee four~", "five"}, {"one two~", "^five"}},
      {"a paragraph's last line", {"one two~", "three ^four", "five"}, {"one two", "^five"}},
      {"the last line", {"one", "tw^o"}, {"^one"}},
      {"the only line", {"so^lo"}, {"^"}},
      {"the rest of a cut word", {"abcdefghij+", "k^l~", "mn"}, {"abcdefghij~", "^mn"}},
  };
  for (const auto& c : cases) {
    ModelOf m(c.before, 20);
    EXPECT_TRUE(m.model.delete_line()) << c.name;
    EXPECT_EQ(m.rows(), c.after) << c.name;
  }
}

// Ctrl-Y on the full screen, and Ctrl-U bringing the line back: one change.
TEST(FullScreen, CtrlYDeletesALineAndCtrlUBringsItBack) {
  for (const bool undone : {false, true}) {
    ScratchDir dir;
    Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1"},
                                 {caller("first\rsecond\rthird"), caller("\x1b[A"), caller("\x19"), caller(undone ? "\x15" : ""),
                                  caller("\x1a"), caller("\r"), caller("Q"), caller("Y")});
    s.run();
    EXPECT_EQ(dir.read("NOTE.TXT"), undone ? "first\r\nsecond\r\nthird\r\n" : "first\r\nthird\r\n") << undone;
  }
}

}  // namespace

namespace {

// In a local call the SysOp is the caller: on the full screen his arrows and Ctrl-End move
// (Up and Down are not the time keys there), in every form his terminal sends them.
TEST(FullScreen, InALocalCallTheKeyboardsCursorKeysMove) {
  for (const char* ctrl_end : {"\x1b[1;5F", "\x1b[4;5~", "\x1b[8^"}) {
    ScratchDir dir;
    Session s;
    s.args = {"NOTE.TXT", "-S1", "-G1", "-F1", "-W80", "-L24"};
    s.script = {local_keys("abc\rdef"), local_keys("\x1b[A"), local_keys("X"), local_keys(ctrl_end), local_keys("Y"),
                local_keys("\x1bOA"), local_keys("\x1b[B"), local_keys("Z"), local_keys("\x1a"), local_keys("\r"),
                local_keys("Q"), local_keys("Y")};
    s.run();
    EXPECT_EQ(dir.read("NOTE.TXT"), "abcX\r\ndefYZ\r\n") << ctrl_end;
    EXPECT_EQ(occurrences(s.local, "31 min left") + occurrences(s.local, "29 min left"), 0) << ctrl_end;
  }
}

}  // namespace

namespace {

// A line wider than the window is shown in several rows: Up and Down go a row as shown at a
// time, at the column aimed at on it.
TEST(TextModel, UpAndDownGoARowAsShown) {
  ModelOf m({"first", "abcdefghij klmnopqrst uvwx^yz", "last"}, 40);
  TextModel& model = m.model;
  model.set_shown_width(12);  // rows of the long line: "abcdefghij k", "lmnopqrst uv", "wxyz"
  const char* const after_each[] = {"abcdefghij klm^nopqrst uvwxyz", "ab^cdefghij klmnopqrst uvwxyz",
                                    "fi^rst", "ab^cdefghij klmnopqrst uvwxyz", "abcdefghij klm^nopqrst uvwxyz",
                                    "abcdefghij klmnopqrst uvwx^yz", "la^st"};
  const bool ups[] = {true, true, true, false, false, false, false};
  for (std::size_t i = 0; i < std::size(ups); ++i) {
    if (ups[i]) model.up();
    else model.down();
    std::string row = model.cursor().line->text;
    row.insert(model.cursor().at, "^");
    EXPECT_EQ(row, after_each[i]) << i;
  }
}

}  // namespace

namespace {

// A line opened at the top moves the rows below by the terminal's own insert-line: within a
// scrolling region for a UTF-8 caller (a terminal of today), the rows below the text moving too
// (and the hints drawn again) for a code page 437 one, whose ANSI-BBS terminal may lack regions.
TEST(FullScreen, AnOpenedLineMovesTheRowsBelowByTheTerminal) {
  for (const bool utf8 : {false, true}) {
    ScratchDir dir;
    dir.write("NOTE.TXT", "one\r\ntwo\r\nthree\r\nfour\r\n");
    Marks marks;
    std::vector<std::string> args = {"NOTE.TXT", "-S1", "-F1"};
    if (utf8) args.push_back("-U1");
    Session s = full_screen_call(args, {marks.mark(), caller("\r"), marks.mark()});
    marks.session = &s;
    s.run();
    ASSERT_EQ(marks.at.size(), 2u);
    const std::string opened = marks.between(0);
    if (utf8) {
      EXPECT_THAT(opened, testing::HasSubstr("\x1b[3;23r")) << opened;
      EXPECT_THAT(opened, testing::HasSubstr("\x1b[1L\x1b[r")) << opened;
      EXPECT_EQ(opened.find("Help"), std::string::npos) << opened;  // the hints stay where they are
    } else {
      EXPECT_THAT(opened, testing::HasSubstr("\x1b[1L")) << opened;
      EXPECT_EQ(opened.find("r\x1b"), std::string::npos) << opened;
      EXPECT_THAT(opened, testing::HasSubstr("F1 Help")) << opened;  // moved off: drawn again
    }
  }
}

}  // namespace

// A bracketed paste's bytes: read to its close, every escape sequence in it dropped, and put
// in as text: line ends as paragraph ends, a tab as a space, any other control dropped.
TEST(Paste, ReadToItsCloseAndTakenAsText) {
  const struct {
    const char* name;
    std::string sent;  // after "ESC [ 200 ~"
    bool utf8;
    bool closed;
    std::u32string characters;
  } cases[] = {
      {"text and its close", "one two\x1b[201~after", true, true, U"one two"},
      {"line ends of each kind", "a\r\nb\rc\nd\x1b[201~", true, true, U"a\rb\rc\rd"},
      {"controls and sequences are no keys", "x\x1a\x1b[Ay\x03\x1b\x1bz\x7f\x1b[201~", true, true, U"xyz"},
      {"a tab is a space", "a\tb\x1b[201~", true, true, U"a b"},
      {"UTF-8, a malformed byte and a C1 control dropped", "caf\xc3\xa9 \xff\xc2\x85!\x1b[201~", true, true, U"café !"},
      {"code page 437", "caf\x82\x1b[201~", false, true, U"café"},
      {"a close of another number is no close", "a\x1b[200~b\x1b[201~", true, true, U"ab"},
      {"long, it is read to its close", std::string(100000, 'w') + "\x1b[201~", true, true, std::u32string(100000, U'w')},
      {"a code of the call's form stays whole", "\x01nplain \x01hbright\x1b[201~", true, true, U"\x01nplain \x01hbright"},
      {"a code of another form goes whole", "\x03" "1heart \x01!x\x1b[201~", true, true, U"heart !x"},
      {"a lead with nothing to make a code of", "a\x01\r\x01\x1b[201~", true, true, U"a\r"},
      {"a control dropped between CR and LF: one line end", std::string("a\r\0\x1a\nb\x1b[201~", 12), true, true, U"a\rb"},
  };
  for (const auto& c : cases) {
    PasteReader reader;
    for (const char b : c.sent)
      if (!reader.feed(static_cast<uint8_t>(b))) break;
    EXPECT_EQ(reader.closed(), c.closed) << c.name;
    EXPECT_EQ(pasted_characters(reader.bytes(), c.utf8, ColourForm::CTRL_A), c.characters) << c.name;
  }
  // Unclosed, it is all kept (up to far more than any text holds).
  PasteReader reader;
  for (int i = 0; i < 200000; ++i) EXPECT_TRUE(reader.feed('w'));
  EXPECT_EQ(reader.bytes().size(), 200000u);
  EXPECT_FALSE(reader.closed());
}

// On the full screen: the terminal is asked to bracket pastes, and asked to stop at the end; a
// paste goes in at the cursor whatever it holds (a Ctrl-Z in it saves nothing, an ESC opens no
// menu), it is one change for undo, and one that never closes ends at a quiet half second,
// however long it is, after which keys are keys again.
TEST(FullScreen, APasteIsText) {
  const std::string words = [] {
    std::string w;
    while (w.size() + 5 <= 6000) w += "word ";
    return w;
  }();
  const struct {
    const char* name;
    std::vector<Step> keys;
    std::string saved;
  } cases[] = {
      {"controls inside it", {caller("\x1b[200~ one\x1a\x1b\x1b[Atwo\r\nthree\tfour\x1b[201~")}, "pre onetwo\r\nthree four\r\n"},
      {"one change for undo", {caller("\x1b[200~ more\rlines\x1b[201~"), caller("z"), caller("\x15"), caller("\x15")}, "pre\r\n"},
      {"the typing after it is its own change", {caller("\x1b[200~ more\x1b[201~"), caller("z"), caller("\x15")}, "pre more\r\n"},
      {"unclosed, a quiet half second ends it", {caller("\x1b[200~ abc"), wait_ms(PASTE_QUIET_MS + 100)}, "pre abc\r\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    std::vector<Step> script = {caller("pre")};
    script.insert(script.end(), c.keys.begin(), c.keys.end());
    script.insert(script.end(), {caller("\x1a"), caller("\r")});
    Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1"}, script);
    EXPECT_EQ(s.run(), 0) << c.name;
    EXPECT_EQ(dir.read("NOTE.TXT"), c.saved) << c.name;
    const std::size_t on = s.to_caller.find("\x1b[?2004h");
    EXPECT_NE(on, std::string::npos) << c.name;
    EXPECT_GT(s.to_caller.rfind("\x1b[?2004l"), on) << c.name;
  }
  // 6 KB with no close and a Ctrl-Z at byte 5000: all of it is text, the Ctrl-Z none; the
  // quiet half second ends it, and the caller's own Ctrl-Z then saves.
  ScratchDir dir;
  const std::string pasted = words.substr(0, 5000) + "\x1a" + words.substr(5000);
  Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1"},
                               {caller("\x1b[200~" + pasted), wait_seconds(3), caller("\x1a"), caller("\r")});
  EXPECT_EQ(s.run(), 0) << s.to_caller.substr(s.to_caller.size() - std::min<std::size_t>(s.to_caller.size(), 600));
  std::string saved = dir.read("NOTE.TXT");
  for (std::size_t at; (at = saved.find("\r\n")) != std::string::npos;) saved.replace(at, 2, at + 2 < saved.size() ? " " : "");
  EXPECT_EQ(saved, words);
}

// A quoted paragraph re-wraps behind its marks: typing past the margin carries them to the
// new line, a word moved up leaves them behind, and a word longer than the room is cut behind
// them.
TEST(TextModel, AQuotedParagraphWrapsBehindItsMarks) {
  std::vector<uint32_t> twenty_x(20, 'x');
  const KeysCase cases[] = {
      {"typing past the margin", {" AB> one two three^"}, {' ', 'f', 'o', 'u', 'r'}, {" AB> one two three~", " AB> four^"}},
      {"nested marks", {" AB> CD> one two^"}, {' ', 't', 'h', 'r', 'e', 'e'}, {" AB> CD> one two~", " AB> CD> three^"}},
      {"a word moved up leaves the marks", {" AB> one two^~", " AB> three four"}, {BS, BS, BS, BS}, {" AB> one^ three four"}},
      {"a long word cut behind the marks", {" AB> ^"}, twenty_x, {" AB> xxxxxxxxxxxxxxx+", " AB> xxxxx^"}},
      {"Enter in a quote: the rest is the caller's", {" AB> one ^two"}, {ENTER}, {" AB> one ", "^two"}},
      // A run of '>' with no space after it quotes nothing: the line is marks and one long
      // word, cut behind them, never broken inside them (found by fuzzing: the marks were
      // read as none before the break and as four after it, so words could still move up).
      {"marks with nothing behind them", {">>>>^" + std::string(16, '>')}, {' '},
       {">>>> ^" + std::string(15, '>') + "+", ">>>> >"}},
      // A word like the marks carried to a line without them: the line is given the marks,
      // or the word would read as them (the cursor misplaced, the word dropped by the next
      // re-break; found by fuzzing).
      {"a word like the marks carried down", {"AB> one two three^~", "five"}, {' ', 'A', 'B', '>'},
       {"AB> one two three~", "AB> AB>^ five"}},
      {"and a line left beginning like them", {"AB> one two^~", "threee AB> fourteen"}, {BS},
       {"AB> one tw^ threee~", "AB> AB> fourteen"}},
  };
  for (const KeysCase& c : cases) expect_keys_give(c, 20);
}

// Words that look like marks ("CD>") moved up onto a paragraph's first line make it read as
// other marks than those it was broken by; the lines stay as the re-break left them (found by
// fuzzing: the check read the new marks and saw room for words of the next line).
TEST(TextModel, WordsLikeMarksMovedUpLeaveTheBreakAsItWas) {
  ModelOf m({">  CD> fox ~", ">  CD> fo?~????e????^"}, 24);
  for (const uint32_t key : {uint32_t(FS_UP), uint32_t(FS_END), uint32_t(DEL), uint32_t(ENTER)}) {
    bool done = true;
    ASSERT_TRUE(m.model.apply_key(key, 5, done));
    EXPECT_STREQ(m.model.model_fault(), "");
  }
  EXPECT_EQ(m.rows(), (std::vector<std::string>{">  CD> fox ", "^>  CD>  CD>~", "> fo?~????e????"}));
}

// The same at each width a caller may have: every line of a paragraph typed behind nested
// marks keeps them, within the margin, and its words are all there.
TEST(TextModel, QuotedParagraphsAtEveryWidth) {
  const std::string words = "The quick brown fox jumps over the lazy dog while the quote wraps behind its marks";
  for (const std::size_t width : {32u, 40u, 57u, 64u, 80u}) {
    const std::size_t columns = width - 9;  // as the full screen has them
    ModelOf m({" AB> CD> ^"}, columns);
    for (const char ch : words) m.model.insert(static_cast<uint8_t>(ch));
    m.model.text_start();  // and the first word taken out: the rest moves up
    for (int i = 0; i < 9; ++i) m.model.right();
    for (int i = 0; i < 4; ++i) m.model.delete_forward();
    EXPECT_STREQ(m.model.model_fault(), "") << width;
    std::string body;
    for (const LineNode* p = m.buffer.head; p; p = p->next) {
      ASSERT_EQ(p->text.compare(0, 9, " AB> CD> "), 0) << width << ": " << p->text;
      EXPECT_LE(text_columns(p->text), columns) << width;
      body += (body.empty() ? "" : " ") + p->text.substr(9);
    }
    EXPECT_EQ(body, words.substr(4)) << width;
  }
}

namespace {

// Lines put in above where the screen was (a quote put in whole, a long paste) are shown: the
// cursor on the screen with the lines before it above it, at once and after Ctrl-L.
TEST(FullScreen, LinesPutInAboveTheViewAreShown) {
  std::string message, pasted;
  for (int i = 1; i <= 40; ++i) message += "Line " + std::to_string(i) + " of the message.\r";
  for (int i = 1; i <= 40; ++i) pasted += "Pasted " + std::to_string(i) + "\r\n";
  const struct {
    const char* name;
    std::vector<Step> keys;
    const char* last;    // the last line put in
    const char* before;  // the one before it
  } cases[] = {
      {"the quote window, all of it", {caller("\x0f"), caller("A"), caller("\r")}, "Line 40 of", "Line 39 of"},
      {"a bracketed paste of 40 lines", {caller("\x1b[200~" + pasted + "\x1b[201~")}, "Pasted 40", "Pasted 39"},
      {"and Ctrl-L after it", {caller("\x1b[200~" + pasted + "\x1b[201~"), caller("\x0c")}, "Pasted 40", "Pasted 39"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("MSGTMP", message);
    dir.write("MSGTMP.HDR", "FROM Alice\r\nSUBJ Hello\r\n");
    std::vector<std::string> rows;
    int cursor = -1;
    std::vector<Step> script = c.keys;
    script.push_back(look([&] {
      for (int r = 0; r < 24; ++r) rows.push_back(screen_row(r));
      cursor = screen.cursor_row;
    }));
    script.push_back(caller("\x1a"));
    Session s = full_screen_call({"MSGTMP", "-F1"}, script);
    EXPECT_EQ(s.run(), 0) << c.name;
    ASSERT_EQ(rows.size(), 24u) << c.name;
    ASSERT_GE(cursor, 2) << c.name;
    ASSERT_LE(cursor, 22) << c.name;
    // The cursor's row, or the one above it, is the last line put in; the row above that the
    // one before; and every text row above is text.
    const int last = rows[static_cast<std::size_t>(cursor)].find(c.last) != std::string::npos ? cursor : cursor - 1;
    EXPECT_NE(rows[static_cast<std::size_t>(last)].find(c.last), std::string::npos) << c.name << ": " << rows[static_cast<std::size_t>(last)];
    EXPECT_NE(rows[static_cast<std::size_t>(last - 1)].find(c.before), std::string::npos) << c.name;
    for (int r = 2; r < last; ++r) EXPECT_FALSE(rows[static_cast<std::size_t>(r)].empty()) << c.name << " row " << r;
  }
}

}  // namespace

namespace {

bool any_char(uint32_t, const void*) { return true; }

// A replacement that does not fit is not made at all: the text, its line ends and the undo
// history are as before it, with the history attached or not; one that fits is one change.
TEST(TextModel, AReplacementIsWholeOrNotMade) {
  for (const bool journalled : {false, true}) {
    ModelOf m({"^the big hut~", "and the small hut"}, 20);
    m.model.attach(20, 2);  // no line left
    UndoHistory history;
    if (journalled) undo_settle(history, m.buffer);
    const std::vector<std::string> before = m.rows();
    m.model.go_to(m.buffer.head, 8);  // "hut"
    EXPECT_FALSE(m.model.replace_to(TextModel::Cursor{m.buffer.head, 11}, "magnificent palace", any_char, nullptr));
    EXPECT_EQ(m.rows(), std::vector<std::string>({"the big ^hut~", "and the small hut"})) << journalled;
    EXPECT_STREQ(m.model.model_fault(), "");
    if (journalled) {
      undo_record(history, m.buffer);
      EXPECT_EQ(undo_depth(history), 0u);  // nothing was changed, nothing to undo
      EXPECT_TRUE(m.model.replace_to(TextModel::Cursor{m.buffer.head, 11}, "hat", any_char, nullptr));
      undo_record(history, m.buffer);
      EXPECT_TRUE(undo_last(history, m.buffer));
      m.model.attach(20, 2);
      EXPECT_EQ(text_rows_of(m.buffer, m.model).size(), before.size());
      EXPECT_EQ(m.buffer.head->text, "the big hut");
      m.buffer.journal = nullptr;
    }
  }
}

}  // namespace

namespace {

// Ctrl-F shows the last search ("Find [projector]:"): Enter alone searches it again, and what
// is typed is a new search, never added to the last.
TEST(FullScreen, FindShowsTheLastSearchAndTypingReplacesIt) {
  const struct {
    const char* name;
    std::string second;  // typed at the second "Find [projector]:"
    std::string saved;
  } cases[] = {
      {"a new word", "meeting\r", "the projector and the talk\r\n"},
      {"Enter alone", "\r", "the talk and the meeting\r\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("NOTE.TXT", "the projector and the meeting\r\n");
    Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1"},
                                 {caller("\x06"), caller("projector\r"), caller("\x1b"), wait_ms(600), caller("\x06"),
                                  caller(c.second), caller("r"), caller("talk\r"), caller("\x1a"),
                                  caller("\r")});
    EXPECT_EQ(s.run(), 0) << c.name;
    EXPECT_THAT(s.to_caller, testing::HasSubstr("Find [projector]: ")) << c.name;
    EXPECT_EQ(dir.read("NOTE.TXT"), c.saved) << c.name;
  }
}

}  // namespace

namespace {

// The help fits the window: no row wider than it, paged where the keys do not fit, and every
// word of every key's line shown.
TEST(FullScreen, TheHelpFitsTheWindow) {
  for (const int cols : {80, 40}) {
    ScratchDir dir;
    Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", "-G1", "-F1", "-W" + std::to_string(cols), "-L25"},
                               {caller("\x0b"), caller(" "), caller(" "), caller(" "), caller("\x1a"), caller("\r")});
    EXPECT_EQ(s.run(), 0) << cols;
    std::string shown;  // the help's pages as text
    for (std::size_t at = 0; (at = s.to_caller.find("the keys", at)) != std::string::npos;) {
      const std::size_t end = s.to_caller.find("goes back to the text.", at);
      ASSERT_NE(end, std::string::npos);
      for (const char c : strip_ansi(s.to_caller.substr(at, end - at)))
        if (c != '\r') shown += c;
      shown += '\n';
      at = end;
    }
    for (std::size_t from = 0; from < shown.size();) {
      const std::size_t end = shown.find('\n', from);
      EXPECT_LE(text_columns(shown.substr(from, end - from)), static_cast<std::size_t>(cols - 1))
          << cols << ": " << shown.substr(from, end - from);
      from = end + 1;
    }
    ASSERT_FALSE(shown.empty()) << cols;
    std::string words;  // every word of the help, in order
    for (const char* const* line = FULL_SCREEN_HELP; *line; ++line) words += std::string(*line) + " ";
    std::string seen;
    for (const char c : shown) seen += c == '\n' ? ' ' : c;
    for (std::size_t from = 0; from < words.size();) {
      const std::size_t end = words.find(' ', from);
      if (end > from) {
        EXPECT_NE(seen.find(words.substr(from, end - from)), std::string::npos) << cols << ": " << words.substr(from, end - from);
      }
      from = end + 1;
    }
  }
}

}  // namespace

namespace {

// The line editor's lines ("[Enter] on a blank line for options") are said only where the line
// editor is used: a full-screen call draws its own screen at once.
TEST(FullScreen, ACallOnItSendsNoLineEditorLines) {
  for (const bool ansi : {true, false}) {
    ScratchDir dir;
    Session s = remote_session({"NOTE.TXT", "-B38400", "-S1", ansi ? "-G1" : "-G0", "-F1", "-W80", "-L24"},
                               ansi ? std::vector<Step>{caller("x\x1a"), caller("\r")}
                                    : std::vector<Step>{caller("x\r\r"), caller("S"), caller("\r"), caller("Q"), caller("Y")});
    EXPECT_EQ(s.run(), 0) << ansi;
    EXPECT_EQ(s.to_caller.find("[Enter] on a blank line for options") == std::string::npos, ansi) << ansi;
    EXPECT_THAT(s.to_caller, testing::HasSubstr("Orvel Text Editor (Scrivo) v1.06")) << ansi;
  }
}

}  // namespace

namespace {

// Ctrl-A asks on the hints' row: N leaves the screen as it was (only that row drawn again, no
// clear), Y aborts.
TEST(FullScreen, TheAbortQuestionIsAskedOnTheHintsRow) {
  ScratchDir dir;
  Marks marks;
  Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1"}, {caller("typed"), caller("\x01"), caller("N")});
  marks.session = &s;
  s.script.insert(s.script.begin() + 1, marks.mark());
  s.script.push_back(marks.mark());
  s.script.insert(s.script.end(), {caller(" more"), caller("\x01"), caller("Y")});
  EXPECT_EQ(s.run(), 0);
  const std::string asked = marks.between(0);
  EXPECT_THAT(asked, testing::HasSubstr("\x1b[24;1H\x1b[0m\x1b[KAbort this message? (y-N) "));
  EXPECT_EQ(asked.find("\x1b[2J"), std::string::npos);
  EXPECT_THAT(asked, testing::HasSubstr("^Z Save"));  // the hints' row again, alone
  EXPECT_EQ(asked.find("typed"), std::string::npos);   // the text was not drawn again
  EXPECT_FALSE(dir.exists("NOTE.TXT"));
}

}  // namespace

namespace {

// The quote window sends what changed: a move is the cursor's, a mark its one character; the
// page is drawn whole only when it scrolls.
TEST(FullScreen, TheQuoteWindowSendsWhatChanged) {
  ScratchDir dir;
  std::string message;
  for (int i = 1; i <= 40; ++i) message += "Line " + std::to_string(i) + " of the message being answered.\r";
  dir.write("MSGTMP", message);
  dir.write("MSGTMP.HDR", "FROM Alice\r\n");
  Marks marks;
  Session s = full_screen_call({"MSGTMP", "-F1"}, {});
  marks.session = &s;
  s.script = {caller("\x0f"), marks.mark(), caller("\x1b[B"), marks.mark(), caller(" "), marks.mark()};
  for (int i = 0; i < 25; ++i) s.script.push_back(caller("\x1b[B"));  // past the page: it scrolls
  s.script.insert(s.script.end(), {marks.mark(), caller("\r"), caller("\x1a")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(marks.between(0), "\x1b[4;1H");        // Down: the cursor
  EXPECT_EQ(marks.between(1), "\x1b[4;1H*\x1b[5;1H");  // Space: the mark, and down a line
  EXPECT_THAT(marks.between(2), testing::HasSubstr("Line 27 of"));  // scrolled: the page again
}

}  // namespace


namespace {

// The model's check says what is wrong where it is: the cursor between a letter and its
// accent, a soft end on the text's last line.
TEST(TextModel, TheCheckCatchesWhatItSays) {
  {
    ModelOf m({"^cafe\xcc\x81"}, 20);
    m.model.go_to(m.buffer.head, 4);  // between the "e" and its accent
    EXPECT_STREQ(m.model.model_fault(), "the cursor is inside a grapheme cluster");
  }
  {
    ModelOf m({"^one two~"}, 20);
    EXPECT_STREQ(m.model.model_fault(), "a soft end stands where no line of its paragraph follows");
  }
}

// What the check found, each an edit that left the text or the cursor otherwise than it says:
// the cursor is moved past the cluster an edit made around it, and Enter at a wrapped line's
// end before a cut word leaves no empty line in the paragraph.
TEST(TextModel, AnEditLeavesTheCursorBetweenClusters) {
  const KeysCase cases[] = {
      {"a letter typed before a lone accent", {"^\xcc\x81"}, {'a'}, {"a\xcc\x81^"}},
      {"two lines joined between a letter and an accent", {"x^", "\xcc\x81y"}, {DEL}, {"x\xcc\x81^y"}},
      {"Enter at a wrapped line's end before a cut word", {"h ^~", "abcdefghijklmnopqrstuvw+", "x"}, {ENTER},
       {"h ", "^abcdefghijklmnopqrstuvw+", "x"}},
  };
  for (const auto& c : cases) expect_keys_give(c, 23);
}

}  // namespace

namespace {

// Ctrl-F's A replaces every match from the cursor to the text's end, across lines and wraps,
// and says how many.
TEST(FullScreen, FindsAReplacesEveryMatchToTheEnd) {
  ScratchDir dir;
  dir.write("NOTE.TXT", "a cat and a cat\r\nno pets here\r\ncat, cat; CAT and the cat\r\n");
  Session s = full_screen_call({"NOTE.TXT", "-S1", "-F1"}, {caller("\x06"), caller("cat\r"), caller("A"), caller("dog\r"),
                                                            caller("\x1a"), caller("\r")});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(dir.read("NOTE.TXT"), "a dog and a dog\r\nno pets here\r\ndog, dog; dog and the dog\r\n");
  EXPECT_THAT(s.to_caller, testing::HasSubstr("6 replaced."));
}

}  // namespace
