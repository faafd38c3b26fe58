// The line buffer: ordered insertion, deletion at every position, numbering and trimming,
// each case checked against the invariants (links both ways, numbers 1..n).
#include "base/call.h"
#include "support/test_text.h"

#include <string>

#include "buffer/line_buffer.h"

namespace {

// Exercises the line buffer through the global call.buffer, which each fixture case clears before
// and after, so no lines pass from one case to the next. Lines are built by make, placed by
// insert_line under their number, then read back as one joined string and checked by buffer_fault.
// Table-driven cases delete by line number and then renumber. The remaining tests stand apart from
// the fixture: trimming, character-counted text fields and, in builds that define
// SCRIVO_INVARIANTS, the stop on a broken link.
class LineBufferTest : public testing::Test {
 protected:
  void SetUp() override { clear_buffer(call.buffer); }
  void TearDown() override { clear_buffer(call.buffer); }

  // The node comes back unlinked; the caller hands it to insert_line.
  static LineNode* make(uint16_t number, const char* text) {
    LineNode* node = new_line_node();
    node->number = number;
    node->text.assign(text);
    node->line_end.assign(HARD_END);
    return node;
  }
  // insert_line returns the head, which changes when the new line goes first, so the result must
  // be stored back.
  static void add(uint16_t number, const char* text) { call.buffer.head = insert_line(call.buffer, make(number, text)); }
  static void fill(std::initializer_list<const char*> lines) {
    uint16_t n = 0;
    for (const char* t : lines) add(++n, t);
  }
  // The texts in list order, joined by "|".
  static std::string texts() {
    std::string s;
    for (LineNode* p = call.buffer.head; p; p = p->next) s += (s.empty() ? "" : "|") + std::string(p->text.c_str());
    return s;
  }
  // buffer_fault describes what is wrong as text and gives an empty string for a sound buffer, so
  // a failure prints the fault itself.
  static void expect_consistent() { EXPECT_STREQ(buffer_fault(call.buffer), ""); }
};

TEST_F(LineBufferTest, EmptyBufferCountsZeroAndStaysNull) {
  EXPECT_EQ(line_count(call.buffer), 0);
  EXPECT_EQ(call.buffer.head, nullptr);
  EXPECT_EQ(call.buffer.tail, nullptr);
  EXPECT_EQ(line_at(call.buffer, 1), nullptr);
}

TEST_F(LineBufferTest, FirstLineIsHeadAndTail) {
  add(1, "one");
  EXPECT_EQ(call.buffer.head, call.buffer.tail);
  EXPECT_EQ(call.buffer.head->prev, nullptr);
  EXPECT_EQ(call.buffer.head->next, nullptr);
  expect_consistent();
}

TEST_F(LineBufferTest, InsertingLineOneAfterShiftBecomesTheHead) {
  fill({"b", "c", "d"});
  // Moves b, c, d from 1, 2, 3 to 2, 3, 4; without it "a" and "b" would both be number 1.
  shift_line_numbers(call.buffer, 1, 1);
  LineNode* node = make(1, "a");
  EXPECT_EQ(insert_line(call.buffer, node), node);
  call.buffer.head = node;
  EXPECT_EQ(texts(), "a|b|c|d");
  expect_consistent();
}

TEST_F(LineBufferTest, InsertInTheMiddleKeepsHeadAndAHigherNumberAppends) {
  fill({"a", "c"});
  // Only "c" moves, from 2 to 3, which frees 2 for "b".
  shift_line_numbers(call.buffer, 2, 1);
  LineNode* head = call.buffer.head;
  EXPECT_EQ(insert_line(call.buffer, make(2, "b")), head);
  // Numbers need not be adjacent on insertion: 9 is above the last number, 3, so "z" becomes the
  // fourth line.
  add(9, "z");
  EXPECT_STREQ(call.buffer.tail->text.c_str(), "z");
  EXPECT_EQ(line_count(call.buffer), 4);
  EXPECT_EQ(texts(), "a|b|c|z");
  expect_consistent();
}

TEST_F(LineBufferTest, TiePutsTheNewNodeBeforeTheOld) {
  fill({"a", "b"});
  // No shift comes first, so 2 is already held by "b".
  add(2, "new");
  EXPECT_EQ(texts(), "a|new|b");
}

struct DeleteCase {
  const char* name;
  uint16_t line;
  const char* after;
};

// WithParamInterface adds only the parameter, because LineBufferTest already brings testing::Test
// as a base.
class LineBufferDelete : public LineBufferTest, public testing::WithParamInterface<DeleteCase> {};

TEST_P(LineBufferDelete, KeepsLinksAndNumbers) {
  fill({"a", "b", "c"});
  delete_line(call.buffer, GetParam().line);
  EXPECT_EQ(texts(), GetParam().after);
  expect_consistent();
  renumber_lines(call.buffer);  // left stale by the delete, made current when read
  uint16_t n = 0;
  for (LineNode* p = call.buffer.head; p; p = p->next) EXPECT_EQ(p->number, ++n);
}

// 4 is one past the last line and 0 is below the first; both must leave the text whole.
const DeleteCase DELETE_CASES[] = {
    {"Head", 1, "b|c"}, {"Middle", 2, "a|c"}, {"Tail", 3, "a|b"}, {"Missing", 4, "a|b|c"}, {"Zero", 0, "a|b|c"},
};
INSTANTIATE_TEST_SUITE_P(Table, LineBufferDelete, testing::ValuesIn(DELETE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineBufferTest, DeletingTheOnlyLineEmptiesTheBuffer) {
  add(1, "only");
  delete_line(call.buffer, 1);
  EXPECT_EQ(call.buffer.head, nullptr);
  EXPECT_EQ(call.buffer.tail, nullptr);
}

TEST_F(LineBufferTest, LineZeroIsNeverFound) {
  fill({"a"});
  EXPECT_EQ(line_at(call.buffer, 0), nullptr);
  EXPECT_STREQ(line_at(call.buffer, 1)->text.c_str(), "a");
}

TEST_F(LineBufferTest, ShiftOfAMissingLineDoesNothingAndWrapsIn16Bits) {
  fill({"a", "b"});
  shift_line_numbers(call.buffer, 7, 5);
  EXPECT_EQ(line_at(call.buffer, 2)->number, 2);
  // 1 - 2 is -1, held as 65535 in the unsigned 16-bit number; the links are untouched, so two
  // lines are still counted.
  shift_line_numbers(call.buffer, 1, -2);
  EXPECT_EQ(call.buffer.head->number, 65535);
  EXPECT_EQ(line_count(call.buffer), 2);
  renumber_lines(call.buffer);
  EXPECT_EQ(call.buffer.head->number, 1);
}

TEST_F(LineBufferTest, ClearFreesEverything) {
  fill({"a", "b", "c"});
  clear_buffer(call.buffer);
  EXPECT_EQ(call.buffer.head, nullptr);
  EXPECT_EQ(call.buffer.tail, nullptr);
}

TEST(TrimRight, SpacesOnlyButNotTabs) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"   ", ""}, {"a b  ", "a b"}, {"tab\t", "tab\t"}, {"tab\t ", "tab\t"}, {"", ""}};
  for (auto& c : cases) {
    // trim_right gets a writable copy, as a string literal must not be modified.
    std::string s = c.in;
    EXPECT_STREQ(trim_right(s.data()), c.out) << '"' << c.in << '"';
  }
}

// A field holds its capacity in characters, and a cut never falls inside one.
TEST(TextField, TextIsCutAtItsCapacityInCharacters) {
  TextField<2> end;
  end.assign("\r\n\r\n");
  EXPECT_EQ(end.view(), "\r\n");
  end.assign(" \x8d");  // the soft line end: a space and a byte of its own
  EXPECT_EQ(end.view(), " \x8d");
  TextField<3> name;
  // Three characters fill the field with 2 + 3 + 4 = 9 bytes; the fourth is dropped whole.
  name.assign("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xe6\x97\xa5");  // é € 😀 日
  EXPECT_EQ(name.view(), "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  name.assign("ab");
  // "ab" leaves room for one character, so only the first of the two is added, with all three of
  // its bytes.
  name.append("\xe2\x82\xac\xe2\x82\xac");
  EXPECT_EQ(name.view(), "ab\xe2\x82\xac");
}

}  // namespace

#ifdef SCRIVO_INVARIANTS
// Where the invariants are checked, a broken link stops the program at the operation that
// meets it, saying what broke, before a damaged text can be saved.
TEST(LineBufferInvariants, ABrokenLinkStopsTheProgramAtTheNextOperation) {
  // The statement runs in a child process, so the damage done here does not reach the parent's
  // buffer.
  EXPECT_DEATH(
      {
        clear_buffer(call.buffer);
        for (int i = 0; i < 3; ++i) {
          LineNode* node = new_line_node();
          // The node is both the first and the last of a block of one line.
          link_block_before(call.buffer, node, node, nullptr);
        }
        call.buffer.head->next->prev = nullptr;  // the second line no longer leads back
        line_count(call.buffer);
      },
      "invariant broken at .*prev link does not match");
}
#endif
