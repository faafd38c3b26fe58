// The full screen's edits on the buffer's lines.
#include "fullscreen/text_model.h"

#include "buffer/undo.h"

#include "base/text_ops.h"

#include <algorithm>
#include <initializer_list>
#include <cstring>

#include "base/edit_keys.h"
#include "base/invariant.h"
#include "base/scope_exit.h"
#include "base/utf8.h"
#include "text/colour_codes.h"
#include "text/columns.h"
#include "text/quote_marks.h"

bool soft_end(const LineNode* p) { return p->line_end.view() != HARD_END; }

const char* separator(const LineNode* p) {
  if (p->line_end.view() == SOFT_END) return " ";
  return "";  // a word cut at the margin, or a paragraph's end
}

std::string paragraph_marks(const LineNode* p, std::size_t columns) {
  while (p->prev && soft_end(p->prev)) p = p->prev;
  return p->text.substr(0, paragraph_marks_length(p->text, columns));
}

std::size_t marks_on(const LineNode* p, std::string_view marks) {
  return !marks.empty() && std::string_view(p->text).substr(0, marks.size()) == marks ? marks.size() : 0;
}

namespace {

// Where a cluster before byte at begins (0 at the start).
std::size_t cluster_before(std::string_view text, std::size_t at) {
  std::size_t i = 0, last = 0, cols = 0;
  while (i < at) {
    last = i;
    i = next_cluster(text, i, cols);
  }
  return last;
}

// Whether the cluster from at to end is a colour code of the call's form.
bool is_code(std::string_view text, std::size_t at, std::size_t end) {
  const CodeAt code = code_at(text, at, text_codes());
  return code.valid && code.length == end - at && end > at;
}

// Where the character shown before at begins, over the codes between (they take no column);
// the last code's start when only codes lie before at.
std::size_t shown_before(std::string_view text, std::size_t at) {
  std::size_t from = cluster_before(text, at);
  std::size_t last_code = from;
  while (from > 0 && is_code(text, from, at)) {
    at = from;
    from = cluster_before(text, at);
  }
  return is_code(text, from, at) ? last_code : from;
}

// Past the codes at i.
std::size_t past_codes(std::string_view text, std::size_t i) {
  for (std::size_t cols = 0, end; i < text.size() && is_code(text, i, end = next_cluster(text, i, cols));) i = end;
  return i;
}

// The byte offset in text of the column col (or the end), never inside a cluster.
std::size_t offset_of_column(std::string_view text, std::size_t col) {
  std::size_t i = 0, used = 0, cols = 0;
  while (i < text.size()) {
    const std::size_t end = next_cluster(text, i, cols);
    if (used + cols > col) break;
    used += cols;
    i = end;
  }
  return i;
}

// Whether text has a place a line may break after its start: a space standing alone.
bool breaks_inside(std::string_view text) {
  if (is_ascii(text)) return text.find(' ', 1) != std::string_view::npos;
  for (std::size_t i = 0, cols = 0; i < text.size();) {
    const std::size_t end = next_cluster(text, i, cols);
    if (i > 0 && text[i] == ' ' && end == i + 1) return true;
    i = end;
  }
  return false;
}

// Where a line of text too wide for columns (or for a line's bytes) is broken: at the last
// space standing alone that leaves the line within both (cut is the space, which becomes the
// soft end: at_space), else, for a word longer than a line, after as much of it as fits (one
// cluster at least).
void find_break(std::string_view s, std::size_t marks, std::size_t columns, std::size_t& cut, bool& at_space) {
  std::size_t i = 0, col = 0, cols = 0;
  std::size_t space = std::string_view::npos;
  while (i < s.size() && col <= columns && i <= MAX_LINE_BYTES) {  // a line's columns and its bytes
    const std::size_t end = next_cluster(s, i, cols);
    if (s[i] == ' ' && end == i + 1 && i > marks) space = i;
    col += cols;
    i = end;
  }
  if (space != std::string_view::npos) {
    cut = space;
    at_space = true;
    return;
  }
  cut = prefix_within_columns(s.substr(0, prefix_within_bytes(s, MAX_LINE_BYTES)), columns);
  if (cut <= marks) cut = next_cluster(s, marks, cols);  // one cluster wider than a line: it stands alone
  // A pipe and its first digit stay with what follows them: a code split by the cut would be
  // text on either line, and a code once joined again.
  if (text_codes() == ColourForm::PIPE) {
    std::size_t back = cut;
    if (back >= 1 && s[back - 1] == '|') back -= 1;
    else if (back >= 2 && s[back - 2] == '|' && s[back - 1] >= '0' && s[back - 1] <= '9') back -= 2;
    if (back > marks) cut = back;
  }
  at_space = false;
}

}  // namespace

void TextModel::attach(std::size_t columns, std::size_t max_lines) {
  columns_ = columns;
  max_lines_ = max_lines;
  if (!buffer_->head) {
    LineNode* node = new_line_node();
    node->line_end.assign(HARD_END);
    link_block_before(*buffer_, node, node, nullptr);
  }
  if (!cursor_.line) set_cursor(buffer_->head, 0);
  // The cursor is kept across a trip to the menu while its line is still there: surely so
  // when no link changed meanwhile, else as far as a look along the lines finds it.
  bool found = cursor_.line && buffer_->link_changes == links_seen_;
  for (LineNode* p = buffer_->head; p && !found; p = p->next) found = p == cursor_.line;
  if (!found) set_cursor(buffer_->tail, buffer_->tail->text.size());
  if (cursor_.at > cursor_.line->text.size()) cursor_.at = cursor_.line->text.size();
  while (cursor_.at > 0 && cursor_.at < cursor_.line->text.size() &&
         is_continuation(static_cast<uint8_t>(cursor_.line->text[cursor_.at])))
    --cursor_.at;  // the line's text changed at the menu: the cursor on a character's start
}

void TextModel::detach() {
  // The line editor never keeps an empty line at the end (an empty line ends its entry).
  while (buffer_->tail && buffer_->tail->text.empty()) remove(buffer_->tail);
  links_seen_ = buffer_->link_changes;
}

std::size_t TextModel::cursor_column() const {
  return text_columns(std::string_view(cursor_.line->text).substr(0, cursor_.at));
}

void TextModel::set_cursor(LineNode* line, std::size_t at) {
  cursor_.line = line;
  cursor_.at = at;
}

LineNode* TextModel::add_after(LineNode* p, std::string text, const char* end) {
  LineNode* node = new_line_node();
  if (!node) return nullptr;
  node->text = std::move(text);
  node->line_end.assign(end);
  link_after(*buffer_, p, node);
  return node;
}

void TextModel::remove(LineNode* p) {
  if (cursor_.line == p) cursor_ = Cursor{};
  unlink_line(*buffer_, p);
}

namespace {

// What of the line after p may move up behind p's separator within the margin: all of it
// (whole), or (at a word wrap) its words up to the last space standing alone that fits, in
// columns and in bytes (piece: the bytes before that space); neither when nothing fits.
struct PullPiece {
  bool whole = false;
  std::size_t piece = 0;
};
PullPiece piece_that_fits(const LineNode* p, std::size_t columns, std::string_view marks) {
  PullPiece fits;
  if (!soft_end(p) || !p->next) return fits;
  const std::string_view n = std::string_view(p->next->text).substr(marks_on(p->next, marks));  // behind its marks
  const std::string_view sep = separator(p);
  const std::size_t used = text_columns(p->text) + sep.size();  // the separator takes its column too
  // A line whose bytes leave no room for the separator takes nothing, not even an empty line.
  if (used > columns || p->text.size() + sep.size() > MAX_LINE_BYTES) return fits;
  const std::size_t room = columns - used;
  const std::size_t bytes_room = MAX_LINE_BYTES - std::min(MAX_LINE_BYTES, p->text.size() + sep.size());
  if (text_columns(n) <= room && n.size() <= bytes_room) {
    fits.whole = true;
    return fits;
  }
  std::size_t take = std::string_view::npos;  // the last space that ends a piece within the room
  for (std::size_t i = 0, col = 0, cols = 0; i < n.size() && col <= room;) {
    const std::size_t end = next_cluster(n, i, cols);
    if (n[i] == ' ' && end == i + 1 && i > 0 && col <= room) take = i;  // a space alone, as find_break takes it
    col += cols;
    i = end;
  }
  if (take != std::string_view::npos && sep == " " && take <= bytes_room) fits.piece = take;
  return fits;
}

}  // namespace

// The cursor as an offset into the paragraph's text from first on; false when it is not there.
bool TextModel::flat_cursor(const LineNode* first, std::size_t& flat) const {
  flat = 0;
  for (const LineNode* q = first; q; q = q->next) {
    const std::size_t marks = q == first ? 0 : marks_on(q, marks_);  // each line after the first, behind its marks
    if (q == cursor_.line) {
      flat += cursor_.at - std::min(cursor_.at, marks);
      return true;
    }
    flat += q->text.size() - marks + std::strlen(separator(q));
    if (!soft_end(q)) break;
  }
  return false;
}

// The cursor back at that offset into the paragraph's text, as the lines now stand.
void TextModel::place_flat_cursor(LineNode* first, std::size_t flat) {
  for (LineNode* q = first; q; q = q->next) {
    const std::size_t marks = q == first ? 0 : marks_on(q, marks_);
    const std::size_t len = q->text.size() - marks;
    const std::size_t sep = std::strlen(separator(q));
    const bool joined = soft_end(q) && q->next;
    if (flat < len || (flat == len && !(joined && sep == 0)) || !joined) {
      set_cursor(q, marks + std::min(flat, len));
      return;
    }
    flat -= len + sep;
  }
}

// p, whose text s is too wide for the margin, broken at its last space within it (else its
// word cut): the rest goes on at the start of the paragraph's next line (carry) or on a new
// line. The line to go on with; null when there is none (no line left, no memory).
LineNode* TextModel::break_line(LineNode* p, std::string s, std::string& carry, const LineNode* first) {
  std::size_t cut = 0;
  bool at_space = false;
  find_break(s, marks_.size(), columns_, cut, at_space);
  std::string rest = s.substr(cut + (at_space ? 1 : 0));
  const std::string old_end(p->line_end.view());
  const bool was_soft = soft_end(p) && p->next;
  if (!was_soft && !room_for_line()) {  // no line left for the rest: the line stays long
    p->text = std::move(s);
    rebroken_at_limit_ = true;
    return nullptr;
  }
  const char* old_sep = separator(p);
  p->text = s.substr(0, cut);
  p->line_end.assign(at_space ? SOFT_END : "\x8d");
  LineNode* next_line = p->next;
  if (was_soft) {
    carry = rest + old_sep;
  } else {
    next_line = add_after(p, marks_ + rest, old_end.c_str());  // a quoted paragraph's line behind its marks
    if (!next_line) return nullptr;
  }
  if (p != first) join_after_cut_word(p);
  return next_line;
}

// Words of the next line moved up onto p where they now fit: the whole line (p may take
// more), a piece of it (the next line changes), or nothing.
TextModel::PullUp TextModel::pull_up(LineNode* p) {
  const PullPiece fits = piece_that_fits(p, columns_, marks_);
  LineNode* n = p->next;
  const std::string sep = separator(p);
  if (!fits.whole && fits.piece == 0) return PullUp::NOTHING;
  const std::size_t marks = marks_on(n, marks_);  // what moves up leaves the next line's marks
  if (fits.whole) {
    p->text += sep;
    p->text.append(n->text, marks);
    p->line_end.assign(n->line_end.view());
    if (cursor_.line == n) cursor_ = Cursor{};
    remove(n);
    return PullUp::JOINED;
  }
  if (fits.piece == 0) return PullUp::NOTHING;
  note_text_change(*buffer_, n);
  p->text += sep;
  p->text.append(n->text, marks, fits.piece);
  n->text.erase(marks, fits.piece + 1);
  // What is left of a line without the marks may now begin like them: it is given them, as a
  // carry is (see reflow), while a line is left to break it onto.
  if (!marks && !marks_.empty() && n->text.compare(0, marks_.size(), marks_) == 0 && room_for_line()) n->text.insert(0, marks_);
  return PullUp::PIECE;
}

// Re-breaks the paragraph from the line before `from` (a deletion may let words move up) to
// where nothing changes any more; the cursor stays at the same place in the paragraph's text.
void TextModel::reflow(LineNode* from) {
  LineNode* first = (from->prev && soft_end(from->prev)) ? from->prev : from;
  marks_ = paragraph_marks(first, columns_);
  rebroken_marks_.emplace_back(first, marks_);
  std::size_t flat = 0;
  const bool tracked = flat_cursor(first, flat);
  if (!rebroken_first_) rebroken_first_ = first;  // an edit that re-breaks twice (a split) checks both
  LineNode* p = first;
  bool past = p == from;  // never stop before the edited line has been looked at
  std::string carry;      // text (with its separator) that now begins p
  for (;;) {
    note_text_change(*buffer_, p);
    // What comes down from the line before goes in behind the marks of a quoted paragraph's
    // line. A line without them takes it at its start (no text is added to the paragraph,
    // which with no line left could not be broken again), unless the words that come down
    // begin like the marks ("AB>" in a paragraph behind " AB> "): the line would then read as
    // marked, and a later re-break would take those words for marks and drop them. It is
    // given the marks then, while a line is left to break it onto.
    const std::size_t marks = marks_on(p, marks_);
    std::string s = carry.empty() ? p->text : marks ? marks_ + carry + p->text.substr(marks) : carry + p->text;
    if (!carry.empty() && !marks && !marks_.empty() && s.compare(0, marks_.size(), marks_) == 0 && room_for_line())
      s.insert(0, marks_);
    carry.clear();
    if (s.size() > MAX_LINE_BYTES || text_columns(s) > columns_) {
      LineNode* next_line = break_line(p, std::move(s), carry, first);
      if (!next_line) break;
      p = next_line;
      past = true;
      continue;
    }
    p->text = std::move(s);
    if (p != first && p->prev->line_end.view() == "\x8d") {  // the carry may leave it short enough to join the cut word
      LineNode* before = p->prev;
      const Cursor kept = cursor_;
      if (cursor_.line == p) cursor_ = Cursor{before, before->text.size()};  // placed again below when tracked
      join_after_cut_word(p);
      if (before->line_end.view() != "\x8d") {
        p = before;
        past = true;
        continue;
      }
      cursor_ = kept;  // not joined: nothing moved
    }
    const PullUp pulled = pull_up(p);
    if (pulled == PullUp::JOINED) continue;  // the same line may take more
    // Lines after this one change only when it gave them words or took some from them.
    if (pulled == PullUp::PIECE || (!past && p->next == from)) {
      p = p->next;
      past = true;
      continue;
    }
    break;
  }
  rebroken_last_ = p;
  if (tracked) place_flat_cursor(first, flat);
}

namespace {

// Whether the re-break would still move words of the next line up onto p. No line the
// re-break has finished with leaves such room; a next line that is the start of a word cut at
// the margin is no whole word, and may stand on its own.
bool words_would_move_up(const LineNode* p, std::size_t columns, std::string_view marks) {
  const PullPiece fits = piece_that_fits(p, columns, marks);
  return fits.piece > 0 || (fits.whole && p->next->line_end.view() != "\x8d");
}

}  // namespace

// The marks the last edit re-broke q's paragraph by (as its first line has them now, if it
// did not).
std::string TextModel::marks_it_was_broken_by(const LineNode* q) const {
  const LineNode* first = q;
  while (first->prev && soft_end(first->prev)) first = first->prev;
  for (const auto& [line, marks] : rebroken_marks_)
    if (line == first) return marks;
  return paragraph_marks(first, columns_);
}

const char* TextModel::model_fault() const {
  if (!cursor_.line) return "the cursor is on no line";
  const std::string& text = cursor_.line->text;
  if (cursor_.at > text.size()) return "the cursor is past its line's end";
  if (cursor_.at < text.size() && is_continuation(static_cast<uint8_t>(text[cursor_.at])))
    return "the cursor is inside a character";
  {  // at the start of a grapheme cluster (never between a letter and its accent)
    std::size_t i = 0, cols = 0;
    while (i < cursor_.at) i = std::max(next_cluster(text, i, cols), i + 1);
    if (i != cursor_.at) return "the cursor is inside a grapheme cluster";
  }
  // A soft end only on a line with text before a next line: around the cursor, at the text's
  // end, and on every line the edit re-broke.
  const auto soft_end_fault = [](const LineNode* q) {
    const bool soft = q->line_end.view() == SOFT_END || q->line_end.view() == "\x8d";
    return soft && !q->next;
  };
  for (const LineNode* q : std::initializer_list<const LineNode*>{cursor_.line->prev, cursor_.line, cursor_.line->next, buffer_->tail})
    if (q && soft_end_fault(q)) return "a soft end stands where no line of its paragraph follows";
  for (const LineNode* q = rebroken_first_; q; q = q->next) {
    if (soft_end_fault(q)) return "a soft end stands where no line of its paragraph follows";
    if (q->text.size() > MAX_LINE_BYTES) return "a re-broken line has more bytes than a line holds";
    for (std::size_t k = 0; k < q->text.size();) {
      uint32_t cp = 0;
      if (!next_utf8_char(q->text, k, cp)) return "a re-broken line holds part of a character";
    }
    if (!rebroken_at_limit_) {
      if (text_columns(q->text) > columns_) return "a re-broken line is past the margin";
      // Held to it only where no quote marks are: which words of a quoted paragraph's line
      // are its marks depends on where they stood when the marks went on ("AB>" may be a
      // word), which the text does not record.
      const std::string marks = marks_it_was_broken_by(q);
      if (marks.empty() && words_would_move_up(q, columns_, marks)) return "a re-broken line has room for words of the next";
    }
    if (q->line_end.view() == "\x8d" && q->text.empty()) return "a cut word's end stands on an empty line";
    if (q == rebroken_last_) break;
  }
  return "";
}

// After an edit the cursor stands between clusters: where what it left behind now belongs to
// what came before (a letter typed before a lone accent, two lines joined between a letter and
// an accent, a joiner between two emoji, a pipe typed before two digits), it goes past them.
void TextModel::settle_cursor() {
  if (!cursor_.line) return;
  const std::string& text = cursor_.line->text;
  if (cursor_.at >= text.size() || cursor_.at == 0) return;
  const ColourForm form = text_codes();
  if (static_cast<unsigned char>(text[cursor_.at]) < 0x80 && !(form != ColourForm::NONE && may_hold_codes(text, form))) return;
  std::size_t i = 0, cols = 0;  // the clusters from the line's start (a line is short)
  while (i < cursor_.at) i = std::max(next_cluster(text, i, cols), i + 1);
  cursor_.at = std::min(i, text.size());
}

// What the last edit re-broke is forgotten before the next one.
void TextModel::begin_edit() {
  rebroken_first_ = rebroken_last_ = nullptr;
  rebroken_at_limit_ = false;
  rebroken_marks_.clear();
}

// A line behind a cut word (which goes on without a space) that a break has left short enough
// to stand wholly behind it joins it, as it would have had it been this short before: the
// re-break goes on down the paragraph and never looks back.
void TextModel::join_after_cut_word(LineNode* p) {
  LineNode* before = p->prev;
  if (!before || before->line_end.view() != "\x8d") return;
  const std::string_view rest = std::string_view(p->text).substr(marks_on(p, marks_));  // behind its marks
  if (text_columns(before->text) + text_columns(rest) > columns_ || before->text.size() + rest.size() > MAX_LINE_BYTES)
    return;
  note_text_change(*buffer_, before);
  before->text += rest;
  before->line_end.assign(p->line_end.view());
  remove(p);
}

bool TextModel::insert(uint32_t cp) {
  begin_edit();
  const ScopeExit checked([this] {
    settle_cursor();
    SCRIVO_INVARIANT(model_fault());
  });
  note_text_change(*buffer_, cursor_.line);
  std::string bytes;
  append_utf8(bytes, cp);
  std::string& text = cursor_.line->text;
  std::size_t replaced = 0;
  if (overwrite && cursor_.at < text.size() && char_columns(cp) > 0) {
    std::size_t cols = 0;
    replaced = next_cluster(text, cursor_.at, cols) - cursor_.at;
  }
  if (text.size() - replaced + bytes.size() > MAX_LINE_BYTES) return false;
  // With no line left a line cannot wrap: it takes no character that would pass the margin.
  if (!room_for_line() && text.size() + bytes.size() > columns_) {
    std::string after = text;
    after.replace(cursor_.at, replaced, bytes);
    if (text_columns(after) > columns_) return false;
  }
  if (replaced == 0 && cursor_.at == text.size()) text += bytes;  // typing at the end, as most of it is
  else text.replace(cursor_.at, replaced, bytes);
  cursor_.at += bytes.size();
  // A letter that leaves its line within the margin moves no word: the paragraph stays as it
  // is (the bulk of typing and pasting). A space may let a word move up, but not one at the
  // end of a paragraph whose line has a space already (its first word was weighed then, and
  // the line has only grown since); a full line wraps. (No text fills more columns than it has
  // bytes: a line of no more bytes than columns fits.)
  const bool may_move_words = cp == ' ' && !(at_paragraph_end() && breaks_inside(std::string_view(text).substr(0, text.size() - 1)));
  // A character that may make or unmake a colour code changes the columns of what is beside it.
  const ColourForm form = text_codes();
  const bool may_change_codes = form != ColourForm::NONE && (cp == static_cast<uint32_t>(code_lead(form)) ||
                                                              (form == ColourForm::PIPE && cp >= '0' && cp <= '9') ||
                                                              may_hold_codes(text, form));
  if (may_move_words || replaced || may_change_codes || (text.size() > columns_ && text_columns(text) > columns_))
    reflow(cursor_.line);
  follow_ = true;
  return true;
}


bool TextModel::insert_code(std::string_view code) {
  begin_edit();
  const ScopeExit checked([this] {
    settle_cursor();
    SCRIVO_INVARIANT(model_fault());
  });
  std::string& text = cursor_.line->text;
  if (text.size() + code.size() > MAX_LINE_BYTES) return false;
  note_text_change(*buffer_, cursor_.line);
  text.insert(cursor_.at, code);
  cursor_.at += code.size();  // no column more: nothing moves
  follow_ = true;
  return true;
}

void TextModel::go_to(LineNode* line, std::size_t at) {
  set_cursor(line, std::min(at, line->text.size()));
  follow_ = true;
}

bool TextModel::replace_to(const Cursor& end, std::string_view with, bool (*takes)(uint32_t, const void*), const void* rules) {
  // What Backspace takes between the two: each character shown, and the space each word wrap
  // stands for (a word cut at the margin has none); the codes stay, as Backspace leaves them.
  std::size_t units = 0;
  const LineNode* p = cursor_.line;
  for (std::size_t i = cursor_.at; p && (p != end.line || i < end.at);) {
    if (i >= p->text.size()) {
      if (p->line_end.view() == SOFT_END) ++units;
      p = p->next;
      i = 0;
      continue;
    }
    std::size_t cols = 0;
    const std::size_t next = std::max(next_cluster(p->text, i, cols), i + 1);
    if (!is_code(p->text, i, next)) ++units;
    i = next;
  }
  if (!p) return false;
  // Whole or not at all: what was done of a replacement that does not fit (the line limit, a
  // line's bytes) is put back as it was, through the buffer's journal (one of its own where
  // the buffer has none).
  UndoHistory own;
  const bool journalled = buffer_->journal != nullptr;
  if (!journalled) buffer_->journal = &own;
  const ScopeExit own_gone([&] {
    if (!journalled) buffer_->journal = nullptr;
  });
  const std::size_t mark = buffer_->journal->mark();
  LineNode* const start_line = cursor_.line;
  const std::size_t start_at = cursor_.at;
  set_cursor(end.line, end.at);
  bool whole = true;
  for (std::size_t k = 0; k < units && whole; ++k) whole = backspace();
  for (std::size_t i = 0; i < with.size() && whole;) {
    uint32_t cp = 0;
    if (!next_utf8_char(with, i, cp)) continue;
    if (takes(cp, rules)) whole = insert(cp);
  }
  if (!whole) {
    buffer_->journal->roll_back(*buffer_, mark);
    begin_edit();
    set_cursor(start_line, start_at);
  }
  follow_ = true;
  return whole;
}

// The cursor at the end of the last line of its paragraph.
bool TextModel::at_paragraph_end() const {
  return cursor_.at == cursor_.line->text.size() && !(soft_end(cursor_.line) && cursor_.line->next);
}

std::size_t TextModel::append_run(std::string_view ascii) {
  begin_edit();
  const ScopeExit checked([this] {
    settle_cursor();
    SCRIVO_INVARIANT(model_fault());
  });
  if (overwrite || !cursor_.line || !at_paragraph_end()) return 0;
  std::string& text = cursor_.line->text;
  if (text.size() >= columns_) return 0;
  // Within the margin (in bytes, so in columns too) a letter re-breaks nothing, nor a space
  // once the line has one after its start (see insert()); the first such space is left to
  // insert().
  // A line with colour codes in it, and for pipe codes a pipe or a digit, go a character at a
  // time (insert()): they may make or unmake a code, and that moves words.
  const ColourForm form = text_codes();
  if (form != ColourForm::NONE && may_hold_codes(text, form)) return 0;
  const std::string_view room = ascii.substr(0, std::min<std::size_t>(columns_ - text.size(), MAX_LINE_BYTES - text.size()));
  std::size_t plain = printable_ascii_run(room);
  if (form == ColourForm::PIPE) plain = std::min(plain, room.substr(0, plain).find_first_of("|0123456789"));
  const bool spaced = breaks_inside(text);
  std::size_t n = 0;
  while (n < plain && (spaced || room[n] != ' ')) ++n;
  if (n > 0) note_text_change(*buffer_, cursor_.line);
  text.append(ascii.data(), n);
  cursor_.at += n;
  if (n > 0) follow_ = true;
  return n;
}

bool TextModel::split() {
  begin_edit();
  const ScopeExit checked([this] {
    settle_cursor();
    SCRIVO_INVARIANT(model_fault());
  });
  if (!room_for_line()) return false;
  LineNode* line = cursor_.line;
  const std::string end(line->line_end.view());
  LineNode* rest = add_after(line, line->text.substr(cursor_.at), end.c_str());
  if (!rest) return false;
  note_text_change(*buffer_, line);
  line->text.resize(cursor_.at);
  line->line_end.assign(HARD_END);
  set_cursor(rest, 0);
  reflow(line);  // the line before may now take words of the shortened one
  set_cursor(rest, 0);
  reflow(rest);
  // Split at a wrapped line's end, where nothing of the paragraph could come up behind it (a
  // cut word): no empty line stands in the paragraph, the cursor is where its text goes on.
  if (LineNode* here = cursor_.line; here->text.empty() && cursor_.at == 0 && here->next &&
                                     (here->line_end.view() == SOFT_END || here->line_end.view() == "\x8d")) {
    LineNode* next = here->next;
    remove(here);
    set_cursor(next, 0);
  }
  follow_ = true;
  return true;
}

bool TextModel::backspace() {
  begin_edit();
  const ScopeExit checked([this] {
    settle_cursor();
    SCRIVO_INVARIANT(model_fault());
  });
  LineNode* line = cursor_.line;
  if (cursor_.at > 0) {
    // The character before the cursor goes, and the codes between them stay (they colour
    // what follows); with only codes before the cursor, the last of them goes.
    const std::size_t from = shown_before(line->text, cursor_.at);
    std::size_t cols = 0;
    const std::size_t to = std::min(cursor_.at, next_cluster(line->text, from, cols));
    note_text_change(*buffer_, line);
    line->text.erase(from, to - from);
    cursor_.at -= to - from;
    reflow(line);
  } else {
    LineNode* prev = line->prev;
    if (!prev) return false;
    if (prev->line_end.view() == "\x8d" && !prev->text.empty()) {  // a cut word: its last letter
      set_cursor(prev, prev->text.size());
      return backspace();
    }
    // With no line left, the joined line could not be broken again as it might need: a join
    // that would pass the margin is refused then.
    if (!room_for_line() && text_columns(prev->text) + text_columns(line->text) > columns_) return false;
    if (prev->text.size() + line->text.size() > MAX_LINE_BYTES) return false;  // no line holds it
    const std::size_t at = prev->text.size();  // the line end (or the space it stands for) goes
    note_text_change(*buffer_, prev);
    prev->text += line->text;
    prev->line_end.assign(line->line_end.view());
    remove(line);
    set_cursor(prev, at);
    reflow(prev);
  }
  follow_ = true;
  return true;
}

bool TextModel::delete_forward() {
  begin_edit();
  const ScopeExit checked([this] {
    settle_cursor();
    SCRIVO_INVARIANT(model_fault());
  });
  LineNode* line = cursor_.line;
  if (const std::size_t from = past_codes(line->text, cursor_.at); from < line->text.size()) {
    std::size_t cols = 0;  // the character at the cursor, past the codes before it (they stay)
    const std::size_t to = next_cluster(line->text, from, cols);
    note_text_change(*buffer_, line);
    line->text.erase(from, to - from);
    reflow(line);
    return true;
  }
  if (!line->next) return false;
  const std::size_t at = cursor_.at;
  set_cursor(line->next, 0);
  if (backspace()) return true;
  set_cursor(line, at);  // refused: the cursor stays where it was
  return false;
}

bool TextModel::delete_line() {
  begin_edit();
  const ScopeExit checked([this] {
    settle_cursor();
    SCRIVO_INVARIANT(model_fault());
  });
  LineNode* line = cursor_.line;
  if (!line->prev && !line->next) {
    if (line->text.empty()) return false;
    note_text_change(*buffer_, line);
    line->text.clear();
    line->line_end.assign(HARD_END);
    set_cursor(line, 0);
    follow_ = true;
    return true;
  }
  LineNode* prev = line->prev;
  if (prev && soft_end(prev)) {  // no word glued on
    note_text_change(*buffer_, prev);
    prev->line_end.assign(soft_end(line) ? SOFT_END : HARD_END);
  }
  LineNode* next = line->next ? line->next : prev;
  remove(line);
  set_cursor(next, 0);
  follow_ = true;
  return true;
}

void TextModel::end_paragraph_above() {
  LineNode* above = cursor_.line->prev;
  if (!above || above->line_end.view() != SOFT_END) return;
  begin_edit();
  const ScopeExit checked([this] {
    settle_cursor();
    SCRIVO_INVARIANT(model_fault());
  });
  note_text_change(*buffer_, above);
  above->line_end.assign(HARD_END);
}

bool TextModel::insert_line_before(const std::string& text, bool soft) {
  begin_edit();
  const ScopeExit checked([this] {
    settle_cursor();
    SCRIVO_INVARIANT(model_fault());
  });
  if (!room_for_line()) return false;
  LineNode* node = new_line_node();
  if (!node) return false;
  node->text = text;
  node->line_end.assign(soft ? SOFT_END : HARD_END);
  link_block_before(*buffer_, node, node, cursor_.line);
  return true;
}

void TextModel::left() {
  if (cursor_.at > 0) {  // a character back, and before the codes in front of it
    const std::string_view text = cursor_.line->text;
    std::size_t at = shown_before(text, cursor_.at);
    while (at > 0 && is_code(text, cluster_before(text, at), at)) at = cluster_before(text, at);
    cursor_.at = at;
  }
  else if (cursor_.line->prev) set_cursor(cursor_.line->prev, cursor_.line->prev->text.size());
  follow_ = true;
}

void TextModel::right() {
  if (cursor_.at < cursor_.line->text.size()) {  // past the codes and the character after them
    std::size_t cols = 0;
    cursor_.at = next_cluster(cursor_.line->text, past_codes(cursor_.line->text, cursor_.at), cols);
  } else if (cursor_.line->next) {
    set_cursor(cursor_.line->next, 0);
  }
  follow_ = true;
}

// Up and down aim at the column the cursor was in, on its row as shown, when it last moved
// sideways or typed; they go a row as shown at a time (a line wider than the window is shown in
// several), into the row before or after.
namespace {

struct ShownRow {
  std::vector<std::size_t> starts;  // the line's rows
  std::size_t piece = 0;            // the one the cursor is on
};
ShownRow shown_row(const std::string& text, std::size_t at, std::size_t width) {
  ShownRow row{width ? row_starts(text, width) : std::vector<std::size_t>{0}, 0};
  row.piece = row.starts.size() - 1;
  while (row.piece > 0 && row.starts[row.piece] > at) --row.piece;
  return row;
}

// The byte in row piece of text that stands at column col (or the row's end; a row that goes
// on below keeps the cursor on itself).
std::size_t offset_in_row(const std::string& text, const std::vector<std::size_t>& starts, std::size_t piece, std::size_t col) {
  const std::size_t begin = starts[piece];
  const std::size_t end = piece + 1 < starts.size() ? starts[piece + 1] : text.size();
  const std::string_view row = std::string_view(text).substr(begin, end - begin);
  std::size_t at = offset_of_column(row, col);
  if (at == row.size() && piece + 1 < starts.size() && at > 0) at = cluster_before(row, at);
  return begin + at;
}

}  // namespace

void TextModel::aim() {
  if (follow_) {
    const ShownRow row = shown_row(cursor_.line->text, cursor_.at, shown_width_);
    wanted_column_ = text_columns(std::string_view(cursor_.line->text).substr(row.starts[row.piece], cursor_.at - row.starts[row.piece]));
  }
  follow_ = false;
}

void TextModel::up() {
  const ShownRow row = shown_row(cursor_.line->text, cursor_.at, shown_width_);
  if (row.piece == 0 && !cursor_.line->prev) return;
  aim();
  if (row.piece > 0) {
    set_cursor(cursor_.line, offset_in_row(cursor_.line->text, row.starts, row.piece - 1, wanted_column_));
    return;
  }
  LineNode* prev = cursor_.line->prev;
  const ShownRow above = shown_row(prev->text, prev->text.size(), shown_width_);
  set_cursor(prev, offset_in_row(prev->text, above.starts, above.starts.size() - 1, wanted_column_));
}

void TextModel::down() {
  const ShownRow row = shown_row(cursor_.line->text, cursor_.at, shown_width_);
  if (row.piece + 1 >= row.starts.size() && !cursor_.line->next) return;
  aim();
  if (row.piece + 1 < row.starts.size()) {
    set_cursor(cursor_.line, offset_in_row(cursor_.line->text, row.starts, row.piece + 1, wanted_column_));
    return;
  }
  LineNode* next = cursor_.line->next;
  const ShownRow below = shown_row(next->text, 0, shown_width_);
  set_cursor(next, offset_in_row(next->text, below.starts, 0, wanted_column_));
}

void TextModel::home() {
  cursor_.at = 0;
  follow_ = true;
}

void TextModel::end() {
  cursor_.at = cursor_.line->text.size();
  follow_ = true;
}

void TextModel::text_start() {
  set_cursor(buffer_->head, 0);
  follow_ = true;
}

void TextModel::text_end() {
  set_cursor(buffer_->tail, buffer_->tail->text.size());
  follow_ = true;
}

namespace {
constexpr uint32_t CTRL_D = 4, CTRL_E = 5, CTRL_G = 7, CTRL_S = 19, CTRL_X = 24;
}  // namespace

bool TextModel::apply_key(uint32_t key, std::size_t page_rows, bool& done) {
  done = true;
  switch (key) {
    case KEY_ENTER: done = split(); return true;
    case KEY_BACKSPACE:
    case KEY_DELETE: done = backspace(); return true;
    case FS_DELETE: done = delete_forward(); return true;
    case FS_LEFT: left(); return true;
    case FS_RIGHT: right(); return true;
    case FS_UP: up(); return true;
    case FS_DOWN: down(); return true;
    case FS_HOME: home(); return true;
    case FS_END: end(); return true;
    case FS_TEXT_START: text_start(); return true;
    case FS_TEXT_END: text_end(); return true;
    case FS_PAGE_UP: page(page_rows, false); return true;
    case FS_PAGE_DOWN: page(page_rows, true); return true;
    case FS_INSERT: overwrite = !overwrite; return true;
    // WordStar's diamond, for a terminal whose cursor keys do not come through, and Ctrl-G
    // for Del.
    case CTRL_E: up(); return true;
    case CTRL_X: down(); return true;
    case CTRL_S: left(); return true;
    case CTRL_D: right(); return true;
    case CTRL_G: done = delete_forward(); return true;
    case KEY_TAB:  // up to four spaces, as the line editor's Tab
      for (int i = 0; i < 4 && done; ++i) done = insert(' ');
      return true;
    default: return false;
  }
}

void TextModel::page(std::size_t rows, bool down_the_text) {
  for (std::size_t i = 0; i < rows; ++i) {
    if (down_the_text) down();
    else up();
  }
}
