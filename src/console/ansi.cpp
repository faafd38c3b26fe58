// ANSI interpreter: three parse states (text, escape, control), one handler per final byte.
#include "console/ansi.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/call_scoped.h"
#include "base/scope_exit.h"
#include "base/text_ops.h"
#include "base/utf8.h"
#include "text/columns.h"
#include "console/screen.h"

ConsoleState console;

namespace {

enum AnsiState { ANSI_TEXT, ANSI_ESCAPE, ANSI_CONTROL };

// What was written while the grid was shown but nobody watched it (a console socket with no
// spy): the cursor is followed as it is written, the cells are drawn when someone looks, and
// then only what the window still shows of it: a write all of whose rows have scrolled out
// since is not drawn at all.
struct Pending {
  struct Write {
    std::size_t end;                 // where its text ends in `text`
    ConsoleState before;             // the interpreter's state it began in
    int16_t screen_col, screen_row;  // and the screen's cursor
    uint64_t scrolls;                // the window's scrolls before it
  };
  std::string text;
  std::vector<Write> writes;
  uint64_t scrolls = 0;
  // The scrolls before each insert-line: it moves rows down again, so a write is out of sight
  // only once a window's height of scrolls came after it with no insert-line between them.
  std::vector<uint64_t> inserts;
  uint64_t grid = 0;  // the grid they were written on
};
Pending pending;
constexpr std::size_t PENDING_MAX = 64 * 1024;  // drawn, what is still in sight of it, past this

struct Params {
  char text[ANSI_PARAM_MAX + 1] = {};
  int count = 0;
  void clear() { text[count = 0] = '\0'; }
  void add(char c) {
    if (count < ANSI_PARAM_MAX) text[count++] = c, text[count] = '\0';
  }
  std::string_view view() const { return std::string_view(text, static_cast<std::size_t>(count)); }
};

int right_edge() { return screen.window_left + screen.window_width - 1; }
int bottom_row() { return screen.window_top + screen.window_height - 1; }

void scroll_window() {
  if (!console.drawing) {
    ++pending.scrolls;  // followed: a write that has scrolled out is never drawn
    return;
  }
  scroll_up(screen.window_left, screen.window_top, right_edge(), bottom_row(), console.text_attr);
}

void new_line() {
  console.cursor_col = screen.window_left;
  if (++console.cursor_row > bottom_row()) {
    scroll_window();
    console.cursor_row = static_cast<int16_t>(bottom_row());
  }
}

void printable(uint32_t ch) {
  if (console.drawing) put_cell(ch, console.text_attr, console.cursor_col, console.cursor_row);
  if (++console.cursor_col > right_edge()) new_line();
}

// A character beyond ASCII: a wide one fills two cells (on the next line when the last
// column is all that is left), a mark none.
void draw_char(uint32_t ch) {
  if (ch >= 0x80 && ch <= 0x9F) ch = '?';  // a C1 control
  const int w = ch < 0x300 ? 1 : char_columns(ch);
  if (w == 0) return;
  if (w == 2 && console.cursor_col == right_edge()) new_line();
  if (console.drawing) put_cell(ch, console.text_attr, console.cursor_col, console.cursor_row);
  console.cursor_col = static_cast<int16_t>(console.cursor_col + w);
  if (console.cursor_col > right_edge()) new_line();
}

// Printable ASCII, as printable() would draw it a byte at a time.
void draw_ascii(std::string_view run) {
  while (!run.empty()) {
    const auto room = static_cast<std::size_t>(right_edge() - console.cursor_col + 1);
    const std::size_t n = std::min(room, run.size());
    put_ascii(run.substr(0, n), console.text_attr, console.cursor_col, console.cursor_row);
    run.remove_prefix(n);
    if (n < room) {
      console.cursor_col = static_cast<int16_t>(console.cursor_col + n);
      return;
    }
    new_line();
  }
}

// Without console.drawing, a run of printable bytes only moves the cursor, as printable() would.
void advance(std::size_t count) {
  while (count > 0) {
    const auto room = static_cast<std::size_t>(right_edge() - console.cursor_col + 1);
    if (room > count) {
      console.cursor_col = static_cast<int16_t>(console.cursor_col + count);
      return;
    }
    count -= room;
    new_line();
  }
}

bool plain_byte(uint8_t b) { return b < 0x80 && b != 27 && b != '\n' && b != '\r' && b != 7 && b != 8 && b != 9; }

// Without console.drawing: from text[i], the plain bytes and the characters beyond ASCII only
// move the cursor, as printable() and draw_char() would; where they end.
std::size_t follow(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      if (!plain_byte(b)) break;
      // Printable ASCII: a word or two between letters beyond ASCII in one look at eight
      // bytes, a longer stretch sixteen at a time; then any other plain bytes one by one.
      std::size_t end = i;
      if (end + 8 <= text.size() && (end += printable_of_eight(text.data() + end)) == i + 8)
        end += printable_ascii_run(text.substr(end));
      while (end < text.size() && plain_byte(static_cast<uint8_t>(text[end]))) ++end;
      advance(end - i);
      i = end;
      continue;
    }
    uint32_t cp = '?';  // a malformed byte shows as "?"
    std::size_t next = i;
    if (!next_utf8_char(text, next, cp)) cp = '?';
    i = std::max(next, i + 1);
    const int w = cp < 0x300 ? 1 : char_columns(cp);
    if (w == 0) continue;
    if (w == 2 && console.cursor_col == right_edge()) new_line();
    console.cursor_col = static_cast<int16_t>(console.cursor_col + w);
    if (console.cursor_col > right_edge()) new_line();
  }
  return i;
}

void text_byte(uint8_t b) {
  switch (b) {
    case '\n':
    case '\r': new_line(); break;
    case 7:
      if (screen_display().bell && !console.replaying) screen_display().bell();
      break;
    case 8:
      if (console.cursor_col > screen.window_left) --console.cursor_col;
      break;
    case 9:
      for (int i = 0; i < TAB_WIDTH; ++i) printable(' ');
      break;
    default: printable(b);
  }
}

// Parameter fields are read as atoi reads them.
int number_at(std::string_view params) { return atol32(params); }

// CUP: only the full form ESC [ row ; column H with both values 1 or more moves the cursor.
void cursor_position(const Params& p) {
  if (p.count == 0) {
    console.cursor_col = screen.window_left;
    console.cursor_row = screen.window_top;
    return;
  }
  // 64-bit: a parameter of -2147483648 minus one must not overflow.
  const int64_t row = int64_t{number_at(p.view())} - 1;
  if (row < 0) return;
  const std::size_t semi = p.view().find(';');
  if (semi == std::string_view::npos) return;
  const int64_t col = int64_t{number_at(p.view().substr(semi + 1))} - 1;
  if (col < 0) return;
  int64_t c = screen.window_left + col, r = screen.window_top + row;
  if (c > right_edge()) c = right_edge();
  if (r > bottom_row()) r = bottom_row();
  console.cursor_col = static_cast<int16_t>(c);
  console.cursor_row = static_cast<int16_t>(r);
}

// CUU, CUD, CUF, CUB: 0 means 1; a negative count never reaches 0 and runs to the edge.
void cursor_move(const Params& p, int16_t& coord, int step, int limit) {
  int64_t n = number_at(p.view());  // 64-bit: counting a negative one down cannot overflow
  if (n == 0) n = 1;
  while (n != 0 && (step < 0 ? coord > limit : coord < limit)) {
    coord = static_cast<int16_t>(coord + step);
    --n;
  }
}

void erase_window() {
  if (console.drawing) clear_area(screen.window_left, screen.window_top, right_edge(), bottom_row(), console.text_attr);
  console.cursor_col = screen.window_left;
  console.cursor_row = screen.window_top;
}

void erase_line() {
  if (!console.drawing) return;
  clear_area(console.cursor_col, console.cursor_row, right_edge(), console.cursor_row, console.text_attr);
}

// Insert-line and delete-line (as ANSI-BBS terminals and xterm have them): the window's rows
// from the cursor's down move n rows down (blank ones opened at the cursor) or up (blank ones
// at the bottom). The cursor goes to the row's start.
void move_rows(const Params& p, bool insert) {
  console.cursor_col = screen.window_left;
  if (!console.drawing) {
    if (insert && !console.replaying) pending.inserts.push_back(pending.scrolls);
    return;
  }
  const bool in_region = console.region_bottom >= 0 && console.cursor_row >= console.region_top &&
                         console.cursor_row <= console.region_bottom;
  const int last = in_region ? console.region_bottom : bottom_row();
  const int64_t rows = last - console.cursor_row + 1;
  const int n = static_cast<int>(std::clamp<int64_t>(number_at(p.view()), 1, std::max<int64_t>(1, rows)));  // capped: one window's worth
  for (int i = 0; i < n; ++i) {
    if (insert) scroll_down(screen.window_left, console.cursor_row, right_edge(), last, console.text_attr);
    else scroll_up(screen.window_left, console.cursor_row, right_edge(), last, console.text_attr);
  }
}

// DECSTBM: the rows (1-based, in the window) that inserted and deleted lines stay within;
// none given, the whole window. The cursor goes home, as a VT100's does.
void set_region(const Params& p) {
  const std::string_view v = p.view();
  const std::size_t semi = v.find(';');
  const int64_t top = number_at(v.substr(0, semi));
  const int64_t bottom = semi == std::string_view::npos ? 0 : number_at(v.substr(semi + 1));
  const int first = screen.window_top, last = bottom_row();
  if (top <= 0 && bottom <= 0) {
    console.region_top = console.region_bottom = -1;
  } else {
    const int t = static_cast<int>(std::clamp<int64_t>(top <= 0 ? 1 : top, 1, last - first + 1)) + first - 1;
    const int b = static_cast<int>(std::clamp<int64_t>(bottom <= 0 ? last - first + 1 : bottom, 1, last - first + 1)) + first - 1;
    if (t < b) {
      console.region_top = static_cast<int16_t>(t);
      console.region_bottom = static_cast<int16_t>(b);
    }
  }
  console.cursor_col = screen.window_left;
  console.cursor_row = screen.window_top;
}

// PC colour of each ANSI colour 0..7.
constexpr uint8_t PC_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void sgr_field(int n) {
  uint8_t& a = console.text_attr;
  if (n == 0) a = 0x07;
  else if (n == 1) a |= 0x08;
  else if (n == 2) a &= static_cast<uint8_t>(~0x08);
  else if (n == 5) a |= 0x80;
  else if (n == 7) a = 0x70;
  else if (n == 8) a = 0x00;
  else if (n >= 30 && n <= 37) a = static_cast<uint8_t>((a & ~0x07) | PC_COLOUR[n - 30]);
  else if (n >= 40 && n <= 47) a = static_cast<uint8_t>((a & ~0x70) | (PC_COLOUR[n - 40] << 4));
}

// SGR: ESC[m changes nothing; otherwise each field, an empty one reading 0.
void select_rendition(const Params& p) {
  if (p.count == 0) return;
  std::string_view rest = p.view();
  for (;;) {
    const std::size_t semi = rest.find(';');
    sgr_field(number_at(rest.substr(0, semi)));
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
}

void final_byte(char f, const Params& p) {
  switch (f) {
    case 'H':
    case 'F': cursor_position(p); break;
    case 'A': cursor_move(p, console.cursor_row, -1, screen.window_top); break;
    case 'B': cursor_move(p, console.cursor_row, +1, bottom_row()); break;
    case 'C': cursor_move(p, console.cursor_col, +1, right_edge()); break;
    case 'D': cursor_move(p, console.cursor_col, -1, screen.window_left); break;
    case 'J': erase_window(); break;
    case 'K': erase_line(); break;
    case 'L': move_rows(p, true); break;
    case 'M': move_rows(p, false); break;
    case 'r': set_region(p); break;
    case 'm': select_rendition(p); break;
    case 's':
      console.saved_col = console.cursor_col;
      console.saved_row = console.cursor_row;
      console.cursor_saved = true;
      break;
    case 'u':
      if (console.cursor_saved) {
        console.cursor_col = console.saved_col;
        console.cursor_row = console.saved_row;
        console.cursor_saved = false;
      }
      break;
    default: break;  // 'n' (status report) and 'p' are accepted and ignored
  }
}

// Whether c ends a control sequence (one of ANSI_FINALS), by a table made once: every
// parameter byte is asked.
bool is_final(char c) {
  static const auto finals = [] {
    std::array<bool, 256> table{};
    for (const char* f = ANSI_FINALS; *f; ++f) table[static_cast<unsigned char>(*f)] = true;
    return table;
  }();
  return finals[static_cast<unsigned char>(c)];
}

// The text onto the grid (or, without console.drawing, the cursor only), from the cursor.
void interpret(std::string_view text) {
  get_cursor(console.cursor_col, console.cursor_row);
  if (console.cursor_col > right_edge()) console.cursor_col = static_cast<int16_t>(right_edge());
  if (console.cursor_row > bottom_row()) console.cursor_row = static_cast<int16_t>(bottom_row());
  hide_cursor();

  AnsiState state = ANSI_TEXT;
  Params params;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto b = static_cast<uint8_t>(c);
    switch (state) {
      case ANSI_TEXT:
        if (console.drawing && b >= 0x20 && b <= 0x7E) {  // a run of printable ASCII: a row's piece at a time
          std::size_t end = i + printable_ascii_run(text.substr(i));
          draw_ascii(text.substr(i, end - i));
          i = end - 1;
        } else if (!console.drawing && (plain_byte(b) || b >= 0x80)) {
          i = follow(text, i) - 1;
        } else if (b == 27) {
          state = ANSI_ESCAPE;
        } else if (b >= 0x80) {  // UTF-8: a malformed byte shows as "?"
          uint32_t cp = '?';
          std::size_t next = i;
          if (!next_utf8_char(text, next, cp)) cp = '?';
          draw_char(cp);
          i = std::max(next, i + 1) - 1;
        } else {
          text_byte(b);
        }
        break;
      case ANSI_ESCAPE:
        if (c == '[') {
          params.clear();
          state = ANSI_CONTROL;
        } else {
          state = ANSI_TEXT;
        }
        break;
      case ANSI_CONTROL:
        if (is_final(c)) {
          final_byte(c, params);
          params.clear();
          state = ANSI_TEXT;
        } else {
          params.add(c);
        }
        break;
    }
  }
  set_cursor(console.cursor_col, console.cursor_row);
}

}  // namespace

// With no display at all nothing of the grid is ever seen; only where the cursor is may be
// asked (the time warning puts the caller back in his column by it). Text that only moves the
// cursor along (no escape, backspace, tab or bell), written while it is on the window's last
// row, is then followed only when the cursor is asked for: before the text's last line break
// it can only scroll, which leaves the cursor at the start of that row, so only what follows
// the break is kept. The cursor is where the kept text begins.
namespace {
std::string unfollowed;
std::vector<std::size_t> unfollowed_ends;  // each write's end in it: each is followed as it came
constexpr std::size_t UNFOLLOWED_MAX = 4096;  // followed at once past this

void follow_unfollowed() {
  if (unfollowed_ends.empty()) return;
  std::string text;
  std::vector<std::size_t> ends;
  text.swap(unfollowed);
  ends.swap(unfollowed_ends);
  // (A character split between two writes is two malformed bytes, as it is when drawn.)
  for (std::size_t k = 0, begin = 0; k < ends.size(); begin = ends[k++]) interpret(std::string_view(text).substr(begin, ends[k] - begin));
  text.clear();
  ends.clear();
  if (unfollowed.capacity() < text.capacity()) unfollowed.swap(text);
  if (unfollowed_ends.capacity() < ends.capacity()) unfollowed_ends.swap(ends);
}

// Whether text holds a byte that does more than move the cursor along or down a line.
bool moves_otherwise(std::string_view text) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    // BEL, BS and TAB are 7..9: below 10 and above 6.
    const __m128i low = _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(6)), _mm_cmplt_epi8(b, _mm_set1_epi8(10)));
    if (_mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(b, _mm_set1_epi8(27)))) != 0) return true;
  }
#endif
  for (; i < text.size(); ++i)
    if (const char c = text[i]; (c >= 7 && c <= 9) || c == 27) return true;
  return false;
}

// The text kept to be followed later, when it may be; false when it has to be followed now.
// (The screen's cursor is read as it stands: where the kept text begins.)
bool keep_unfollowed(std::string_view text) {
  if (screen.cursor_row != bottom_row() || screen.cursor_col > right_edge() || moves_otherwise(text)) return false;
  const void* lf = memrchr(text.data(), '\n', text.size());
  const auto after_lf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1 : 0;
  const void* cr = memrchr(text.data() + after_lf, '\r', text.size() - after_lf);
  const std::size_t start = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) + 1 : after_lf;
  if (start > 0) {  // what was kept, and the text before its break, could only scroll
    unfollowed.clear();
    unfollowed_ends.clear();
    set_cursor(screen.window_left, bottom_row());
  }
  if (start == text.size()) return true;
  unfollowed.append(text.substr(start));
  unfollowed_ends.push_back(unfollowed.size());
  if (unfollowed.size() > UNFOLLOWED_MAX) follow_unfollowed();
  return true;
}

const bool followed_when_asked = (set_screen_catch_up(follow_unfollowed), true);
}  // namespace

void reset_console_state() {
  console = ConsoleState{};
  pending = Pending{};
  unfollowed.clear();
  unfollowed_ends.clear();
}

static const CallScoped console_state_of_the_call{reset_console_state};

void ansi_catch_up() {
  if (pending.writes.empty()) return;
  Pending writes;
  std::swap(writes, pending);
  const ScopeExit keep_buffers([&] {  // emptied, the buffers serve the next writes
    writes.text.clear();
    writes.writes.clear();
    writes.scrolls = 0;
    writes.inserts.clear();
    std::swap(writes, pending);
  });
  if (writes.grid != screen.grid_number) return;  // a new grid since: nothing of them is on it
  const ConsoleState live = console;
  int16_t live_col, live_row;
  get_cursor(live_col, live_row);
  // A write whose rows have all scrolled out of the window since is left out: at least a
  // window's height of scrolls came after it. (Writes only ever land in the window.)
  const auto height = static_cast<uint64_t>(std::max(1, bottom_row() - screen.window_top + 1));
  // The longest run of scrolls with no insert-line in it from each insert-line on.
  const std::vector<uint64_t>& inserts = writes.inserts;
  std::vector<uint64_t> longest_from(inserts.size() + 1, 0);
  for (std::size_t j = inserts.size(); j-- > 0;) {
    const uint64_t next = j + 1 < inserts.size() ? inserts[j + 1] : writes.scrolls;
    longest_from[j] = std::max(longest_from[j + 1], next - inserts[j]);
  }
  std::size_t first = 0, j = 0;
  for (std::size_t i = 0; i < writes.writes.size(); ++i) {
    const uint64_t after = i + 1 < writes.writes.size() ? writes.writes[i + 1].scrolls : writes.scrolls;
    while (j < inserts.size() && inserts[j] < after) ++j;
    const uint64_t run = std::max(longest_from[j], (j < inserts.size() ? inserts[j] : writes.scrolls) - after);
    if (run >= height) first = i + 1;
  }
  console.replaying = true;
  for (std::size_t i = first; i < writes.writes.size(); ++i) {
    const Pending::Write& w = writes.writes[i];
    const std::size_t begin = i == 0 ? 0 : writes.writes[i - 1].end;
    console = w.before;
    console.drawing = true;
    console.replaying = true;
    set_cursor(w.screen_col, w.screen_row);
    interpret(std::string_view(writes.text).substr(begin, w.end - begin));
  }
  console = live;
  set_cursor(live_col, live_row);
}

int ansi_write(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  const ScreenDisplay& shown = screen_display();
  if (shown.tap) shown.tap(text);
  const bool later = shown.shown && !shown.watched;
  if (!later) ansi_catch_up();
  console.drawing = shown.shown && !later;
  if (!shown.shown && !shown.tap) {
    if (keep_unfollowed(text)) return static_cast<int>(text.size());
  }
  if (later) {
    if (pending.writes.empty()) {
      pending.grid = screen.grid_number;
      pending.text.reserve(PENDING_MAX + 4096);  // the buffer grows once, not while it fills
      pending.writes.reserve(1024);
    }
    int16_t col, row;
    get_cursor(col, row);
    pending.text.append(text);
    pending.writes.push_back(Pending::Write{pending.text.size(), console, col, row, pending.scrolls});
  }
  interpret(text);
  if (later && pending.text.size() > PENDING_MAX) ansi_catch_up();
  if (shown.present && !later) shown.present(false);  // nobody to show it to
  return static_cast<int>(text.size());
}

int ansi_write(const char* text) { return ansi_write(std::string_view(text ? text : "")); }
