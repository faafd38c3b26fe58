// The full-screen editor's key loop, its help screen and its quote window.
#include "fullscreen/editor.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/call.h"
#include "base/call_scoped.h"
#include "base/edit_keys.h"
#include "base/exit.h"
#include "base/scope_exit.h"
#include "edit/call_undo.h"
#include "comm/caller_line.h"
#include "comm/carrier.h"
#include "comm/cursor_report.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "comm/status_line.h"
#include "comm/watchdog.h"
#include "edit/input_line.h"
#include "edit/line_editor.h"
#include "files/load.h"
#include "fullscreen/clipboard.h"
#include "fullscreen/colour_chooser.h"
#include "fullscreen/find.h"
#include "fullscreen/quote_picker.h"
#include "fullscreen/tagline_list.h"
#include "files/taglines.h"
#include "fullscreen/screen_view.h"
#include "fullscreen/text_model.h"
#include "platform/clock.h"
#include "platform/local_keyboard.h"
#include "platform/signals.h"
#include "text/colour_codes.h"
#include "text/columns.h"

const char* const FULL_SCREEN_HELP[] = {
    "Typing goes in at the cursor; Ins switches to overwriting and back.",
    "Enter        a new line (the end of a paragraph)",
    "Arrows, Home, End, PgUp, PgDn, Ctrl-Home, Ctrl-End   move",
    "Ctrl-E, Ctrl-X, Ctrl-S, Ctrl-D   up, down, left, right (where arrows do not work)",
    "Backspace (08h or 7Fh), Del, Ctrl-G   delete; at a line's end they join the lines",
    "Ctrl-Y       cut the line (cuts one after another gather); Ctrl-V puts them in above",
    "Ctrl-Z       save and end",
    "Ctrl-A       abort the message",
    "Ctrl-O, Ctrl-Q   quote: Space marks a line, A marks all, Enter puts them in",
    "Ctrl-P       a colour at the cursor (where the BBS keeps colour codes)",
    "Ctrl-F       find (any case, across wrapped lines); at a match N next, R replace, A all",
    "ESC          the menu, with every command (U uploads a message); C comes back here",
    "Ctrl-U       undo the last change (again for the one before)",
    "Ctrl-R       check the spelling",
    "Ctrl-L       draw the screen again",
    "A paste from your terminal goes in as text (its line ends end paragraphs)",
    "F1, Ctrl-K   this help",
    nullptr,
};

namespace {

constexpr uint32_t CTRL_A = 1, CTRL_F = 6, CTRL_K = 11, CTRL_L = 12, CTRL_O = 15, CTRL_P = 16, CTRL_Q = 17, CTRL_V = 22, CTRL_R = 18, CTRL_U = 21, CTRL_Y = 25, CTRL_Z = 26,
                   ESC = 27;

// Keys that edit: a run of them is one change to undo, ended by any other key.
bool typing_key(uint32_t code) {
  return code == KEY_ENTER || code == KEY_BACKSPACE || code == KEY_DELETE || code == FS_DELETE || code == KEY_TAB ||
         (code >= 0x20 && code < 0x110000 && code != 0x7F);
}

// The call's full-screen state: the text's cursor and what the caller's screen shows, kept
// across trips to the menu.
struct FullScreen {
  TextModel model{call.buffer};
  ScreenView view;
  Clipboard clipboard;             // the lines cut, for the call
  std::string last_find, last_replacement;  // the templates of the next find
  std::size_t quote_at = 0;        // the quote window's line when it was left
  bool cutting = false;            // the last key was a cut: the next one gathers with it
  std::string notice;              // said on the hints' row until the next key
  int terminal_changes_seen = -1;  // the window-size signals looked at
  bool probed = false;             // the terminal was asked its size
} full;

void reset_full_screen() { full = FullScreen{}; }
const CallScoped full_screen_of_the_call{reset_full_screen};

// The screen's size: the caller's window as last told, else -W and -L (or what stood in
// for them); the text keeps its lines of the call's width whatever the screen's.
int screen_cols() { return call.settings.window_cols ? call.settings.window_cols : call.settings.width; }
int screen_rows() {
  if (call.settings.window_rows) return call.settings.window_rows;
  return call.settings.screen_length >= 8 ? call.settings.screen_length : 24;
}

// The caller's terminal's own size, when the line is a terminal and it has changed (or not
// been looked at): what -W and -L left unsaid.
void take_terminal_window() {
  if (window_changes() == full.terminal_changes_seen) return;
  full.terminal_changes_seen = window_changes();
  int cols = 0, rows = 0;
  if (!line_terminal_window(cols, rows)) return;
  take_window(call.settings, WindowSource::LINE_TERMINAL, cols, rows);
}

bool idle_too_long() { return check_time_left() - call.last_activity > INPUT_IDLE_LIMIT; }

// The cursor to the hints' (last) row, cleared, in the text's colour: where a question goes.
std::string hints_row_cleared() {
  char at[32];
  std::snprintf(at, sizeof at, "\x1b[%d;1H\x1b[0m\x1b[K", screen_rows());
  return at;
}

// What -W and -L left unsaid, where neither the client (NAWS) nor the line (a terminal) says
// it: the terminal is asked where the cursor went after a move to the far corner.
void probe_window() {
  if ((call.settings.was_given('W') && call.settings.was_given('L')) || call.caller_window_known ||
      call.settings.baud == 0 || full.probed)
    return;
  full.probed = true;
  int cols = 0, rows = 0;
  if (line_terminal_window(cols, rows)) return;
  line_write("\x1b" "7\x1b[999;999H\x1b[6n\x1b" "8");
  CursorReport report;
  const int64_t deadline = clock_milliseconds() + 1000;
  while (!report.done() && clock_milliseconds() < deadline) {
    while (!report.done() && line_peek() >= 0) report.feed(line_receive());
    if (!report.done()) line_wait(WaitFor::INPUT, static_cast<int>(std::max<int64_t>(1, deadline - clock_milliseconds())));
  }
  line_unread(report.keys());  // typed ahead of the report, or a report that never ended
  if (!report.done() || report.column() < 1 || report.row() < 1) return;
  take_window(call.settings, WindowSource::CURSOR_REPORT, report.column(), report.row());
}

void draw() {
  ScreenHeader header;
  header.to = std::string(call.header.recipient.empty() ? call.header.to.view() : call.header.recipient.view());
  header.subject = std::string(call.header.subject.view());
  header.minutes = minutes_left();
  header.overwrite = full.model.overwrite;
  header.notice = full.notice;
  const std::string out = full.view.update(call.buffer, full.model.cursor(), header, screen_cols(), screen_rows());
  if (!out.empty()) send_text(out.c_str());
  show_status_line(STATUS_TIME);  // the SysOp's row says what the header says (drawn only when it changes)
}

// One key of the caller's, waited for within the idle limit (for the help and the quote
// window, which have the screen meanwhile).
uint32_t wait_for_key() {
  for (;;) {
    const uint32_t key = get_key();
    if (key == FS_PASTE) {  // a paste is no key: a window and a one-key question drop it
      drop_paste();
      continue;
    }
    if (key) return key;
    if (idle_too_long()) {
      local_print("\nUser time-out...\n");
      end_program(EXIT_DROPPED);
    }
    line_wait(WaitFor::INPUT, sleep_until_due_ms(call.last_activity + INPUT_IDLE_LIMIT + 1));
  }
}

// The help's lines broken between words to fit width columns, each piece after a line's first
// indented under its text.
std::vector<std::string> help_rows(std::size_t width) {
  std::vector<std::string> rows;
  for (const char* const* line = FULL_SCREEN_HELP; *line; ++line) {
    std::string_view rest = *line;
    std::string indent;
    while (!rest.empty()) {
      const std::size_t room = width > indent.size() + 8 ? width - indent.size() : 8;
      std::size_t cut = rest.size();
      if (text_columns(rest) > room) {
        cut = prefix_within_columns(rest, room);
        if (const std::size_t space = rest.rfind(' ', cut); space != std::string_view::npos && space > 0) cut = space;
      }
      rows.push_back(indent + std::string(rest.substr(0, cut)));
      rest.remove_prefix(cut);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      indent = "    ";
    }
  }
  return rows;
}

// The keys, as wide as the window and a page at a time where they do not fit.
void show_help() {
  const std::size_t width = static_cast<std::size_t>(std::max(20, screen_cols() - 2));  // a space before, the last column free
  const std::vector<std::string> rows = help_rows(width);
  const std::size_t per_page = static_cast<std::size_t>(std::max(3, screen_rows() - 4));  // title, a blank, the prompt
  for (std::size_t first = 0; first < rows.size(); first += per_page) {
    std::string out = "\x1b[0m\x1b[2J\x1b[1;1H Scrivo full-screen editor: the keys\r\n\r\n";
    for (std::size_t i = first; i < rows.size() && i < first + per_page; ++i) out += " " + rows[i] + "\r\n";
    const bool more = first + per_page < rows.size();
    out += more ? "\r\n Any key for more, ESC goes back to the text." : "\r\n Any key goes back to the text.";
    send_text(out.c_str());
    const uint32_t key = wait_for_key();
    call.last_activity = check_time_left();
    if (!more || key == ESC) break;
  }
  full.view.invalidate();
}

std::string ask_on_hints_row(const char* question, const std::string& last);

// The lines of the message being answered, to mark and put in at the cursor; reopened, at the
// line where it was left.
void quote_window() {
  const std::vector<std::string> lines = quote_lines();
  full.view.invalidate();
  if (lines.empty()) {
    send_text("\x1b[0m\x1b[2J\x1b[1;1HNo quotes available. Any key goes back to the text.");
    wait_for_key();
    return;
  }
  QuotePicker picker(lines.size(), full.quote_at);  // where it was left, nothing marked
  const ScopeExit remember([&picker] { full.quote_at = picker.at(); });
  const int rows = ScreenView::text_rows(screen_rows());
  std::size_t top = 0;
  // What the caller's screen shows: the page drawn whole only when it scrolls (or after the
  // find's question); a move is the cursor's, a mark its row's one character.
  bool drawn = false;
  std::size_t drawn_top = 0;
  std::vector<bool> drawn_marks;
  for (;;) {
    const std::size_t at = picker.at();
    if (at < top) top = at;
    if (at >= top + static_cast<std::size_t>(rows)) top = at - static_cast<std::size_t>(rows) + 1;
    std::string out;
    if (!drawn || top != drawn_top) {
      out = "\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;1;37;44m Quote: Space marks, A all, / finds, Enter puts them in, ESC back\x1b[0m";
      for (int r = 0; r < rows && top + static_cast<std::size_t>(r) < lines.size(); ++r) {
        const std::size_t i = top + static_cast<std::size_t>(r);
        char lead[32];
        std::snprintf(lead, sizeof lead, "\x1b[%d;1H%c", r + 3, picker.marked()[i] ? '*' : ' ');
        out += lead;
        const std::string& line = lines[i];
        Paint paint;  // the line's colour codes as their colours
        out += shown_text(line.substr(0, prefix_within_columns(line, static_cast<std::size_t>(screen_cols() - 2))),
                          text_codes(), true, paint, "\x1b[0m");
        if (!(paint == Paint{})) out += "\x1b[0m";
      }
    } else {
      for (int r = 0; r < rows && top + static_cast<std::size_t>(r) < lines.size(); ++r) {
        const std::size_t i = top + static_cast<std::size_t>(r);
        if (picker.marked()[i] == drawn_marks[i]) continue;
        char lead[32];
        std::snprintf(lead, sizeof lead, "\x1b[%d;1H%c", r + 3, picker.marked()[i] ? '*' : ' ');
        out += lead;
      }
    }
    drawn = true;
    drawn_top = top;
    drawn_marks = picker.marked();
    char cursor[32];
    std::snprintf(cursor, sizeof cursor, "\x1b[%d;1H", static_cast<int>(at - top) + 3);
    out += cursor;
    send_text(out.c_str());
    const uint32_t key = wait_for_key();
    call.last_activity = check_time_left();
    const QuotePicker::Outcome outcome = picker.key(key);
    if (outcome == QuotePicker::BACK) return;
    if (outcome == QuotePicker::FIND) {
      const std::string word = ask_on_hints_row("Find", full.last_find);
      if (!word.empty()) full.last_find = word;
      picker.find_next(lines, word);
      drawn = false;  // the question was written over the page
    }
    if (outcome == QuotePicker::PUT_IN) break;
  }
  put_in_quotes(full.model, lines, picker.marked());
}

// A question on the hints' row: "Find [projector]: " where there was a last answer, which
// Enter alone gives again; what is typed is a new answer, never added to the last.
std::string ask_on_hints_row(const char* question, const std::string& last) {
  std::string asked = hints_row_cleared();
  asked += question;
  if (!last.empty()) {  // shown as text, cut to leave the answer room
    const std::size_t room = static_cast<std::size_t>(std::max(8, screen_cols() / 3));
    std::string shown = last.substr(0, prefix_within_columns(last, room));
    if (shown.size() < last.size()) shown += "...";
    asked += " [" + shown_line(shown) + "]";
  }
  asked += ": ";
  send_text(asked.c_str());
  call.full_screen_keys = false;  // a line as the line editor takes it
  call.input_template.clear();
  const std::string answer = input_line({.max_len = 60, .mode = INPUT_TEXT});
  call.full_screen_keys = true;
  full.view.invalidate();
  return answer.empty() ? last : answer;
}

// "Abort this message? (y-N)" on the hints' row; whether the answer was Y.
bool abort_asked() {
  send_text((hints_row_cleared() + "Abort this message? (y-N) ").c_str());
  call.full_screen_keys = false;  // a one-key answer, as the line editor takes it
  const bool yes = ask_key(INPUT_YES_NO) == 'Y';
  call.full_screen_keys = true;
  full.view.forget_last_row();
  return yes;
}

// Ctrl-F: "Find:" ("Find [last]:", Enter alone the last search again); at each match Enter or N the next one, R
// replaces it, A replaces it and every one after it, ESC stops. The run is one change for undo.
void find_and_replace() {
  const std::string what = ask_on_hints_row("Find", full.last_find);
  if (what.empty()) return;
  full.last_find = what;
  TextModel& m = full.model;
  const LineEditorOptions rules = call_typing_rules();
  std::optional<std::string> with;
  bool all = false, from_here = true;  // a match at the cursor counts for the first look
  std::size_t replaced = 0, not_replaced = 0;
  const char* why = "";
  const ScopeExit one_change([] { undo_record(call_undo, call.buffer); });
  for (;;) {
    // However many A replaces, the BBS wanting the node back and the time limit end the call.
    if (termination_requested()) carrier_lost();
    if (replaced % 256 == 255) check_time_left();
    bool wrapped = false;
    const std::optional<TextMatch> match =
        find_after(call.buffer, TextSpot{m.cursor().line, m.cursor().at}, what, wrapped, from_here);
    if (!match || (all && wrapped)) {  // A goes on to the text's end, not round it
      full.notice = replaced || not_replaced ? std::to_string(replaced) + " replaced." : "Not found";
      if (not_replaced) {  // appended piece by piece: GCC 12 warns of a restrict overlap in a + chain
        full.notice += ' ';
        full.notice += std::to_string(not_replaced);
        full.notice += " not: ";
        full.notice += why;
        full.notice += '.';
      }
      return;
    }
    m.go_to(const_cast<LineNode*>(match->start.line), match->start.at);
    from_here = false;
    if (!all) {
      full.notice = std::string(wrapped ? "Found (from the top): " : "Found: ") + "Enter or N next, R replace, A all, ESC stop";
      draw();
      const uint32_t key = wait_for_key();
      call.last_activity = check_time_left();
      full.notice.clear();
      if (key == KEY_ENTER || key == 'n' || key == 'N') continue;
      if (key != 'r' && key != 'R' && key != 'a' && key != 'A') return;
      all = key == 'a' || key == 'A';
      if (!with) {
        with = ask_on_hints_row("Replace with", full.last_replacement);
        full.last_replacement = *with;
      }
    }
    if (!m.replace_to(TextModel::Cursor{const_cast<LineNode*>(match->end.line), match->end.at}, *with, typed_char_takes, &rules)) {
      // Not made, and the text as it was: said, and with A the rest are still tried.
      ++not_replaced;
      why = m.room_for_line() ? "a line would hold more than a line can" : "no line is left";
      if (!all) {
        full.notice = "Not replaced: ";
        full.notice += why;
        full.notice += '.';
        return;
      }
      from_here = false;
      continue;
    }
    ++replaced;
    from_here = true;  // the text after the replacement may begin the next one
  }
}

// The colours of the call's form, one to put in at the cursor (one change for undo). A key
// that chooses none closes the window and is given back, to go in as typing.
std::optional<uint32_t> colour_window() {
  const std::vector<ColourChoice> choices = colour_choices(call.colour_form);
  if (choices.empty()) {
    full.notice = "No colour here: the BBS keeps no colour codes in its messages.";
    return std::nullopt;
  }
  full.view.invalidate();
  send_text(colour_chooser_screen(choices, screen_cols(), screen_rows()).c_str());
  const uint32_t key = wait_for_key();
  call.last_activity = check_time_left();
  bool typing = false;
  const std::optional<std::string> code = colour_chosen(choices, key, typing);
  if (code && !full.model.insert_code(*code)) full.notice = "No room on this line for a colour.";
  if (typing) return key;
  return std::nullopt;
}

}  // namespace

namespace {

int text_columns_of_window(int width) { return std::max(20, width - 9); }

// What was last seen of what, changed, means the whole screen drawn again: a time warning
// written over it, the SysOp's chat or shell, a new window size.
struct ScreenSeen {
  uint16_t warned = call.time_warned;
  int cols = screen_cols(), rows = screen_rows();
};

// The end of a batch of keys: the screen catches up, the window and the clocks are looked at,
// and the editor waits for the next key; false when the caller has been idle too long. A
// resize redraws the screen at its new size; the text's lines stay as they are.
bool end_of_batch(ScreenSeen& seen) {
  take_caller_window();
  take_terminal_window();
  if (call.time_warned != seen.warned || call.input_interrupted || screen_cols() != seen.cols || screen_rows() != seen.rows) {
    seen = ScreenSeen{};
    call.input_interrupted = false;
    full.view.invalidate();
  }
  draw();
  if (idle_too_long()) return false;
  line_wait(WaitFor::INPUT, sleep_until_due_ms(call.last_activity + INPUT_IDLE_LIMIT + 1));
  return true;
}

// A bracketed paste put in at the cursor as typing puts it in, its line ends as Enter and its
// colour codes (of the call's form) as codes: one change for undo. What does not fit (the line
// limit) is left out, and said once on the hints' row.
void put_in_paste(const std::u32string& text, const LineEditorOptions& rules) {
  bool whole = true;
  std::size_t i = 0;
  for (; i < text.size() && whole; ++i) {
    if (text[i] == U'\r') {
      whole = full.model.split();
    } else if ((text[i] == 1 || text[i] == 3) && i + 1 < text.size()) {  // a code, whole
      if (rules.codes != ColourForm::NONE) {
        std::string code(1, static_cast<char>(text[i]));
        append_utf8(code, text[i + 1]);
        whole = full.model.insert_code(code);
      }
      ++i;
    } else if (typed_text_takes(text[i], rules)) {
      whole = full.model.insert(text[i]);
    }
  }
  undo_record(call_undo, call.buffer);  // what is typed next is a change of its own
  if (!whole) full.notice = "The rest of the paste did not fit: it was left out.";
}

// One key carried out: an edit, a move, a window of the editor's, or the end it asks for.
std::optional<FullScreenEnd> carry_out(uint32_t code, const LineEditorOptions& rules) {
  TextModel& m = full.model;
  bool done = true;
  full.notice.clear();
  if (!typing_key(code)) undo_record(call_undo, call.buffer);  // the typing before this key is one change
  switch (code) {
    case CTRL_U:  // the last change undone, the cursor kept where it can be
      done = undo_last(call_undo, call.buffer);
      m.attach(m.columns(), call.settings.max_lines);
      full.view.invalidate();
      break;
    case ESC: return FullScreenEnd::MENU;
    case CTRL_Z: return FullScreenEnd::SAVE;
    case CTRL_A:  // asked on the hints' row: N leaves the screen as it is
      if (abort_asked()) return FullScreenEnd::ABORT;
      break;
    case CTRL_R: return FullScreenEnd::SPELL;
    case CTRL_L: full.view.invalidate(); break;
    case CTRL_K:
    case FS_HELP: show_help(); break;
    case CTRL_O:  // for terminals that keep Ctrl-Q (and Ctrl-S) for flow control
    case CTRL_Q: {
      const unsigned before = call.buffer.lines;
      quote_window();
      full.view.lines_put_in_above(call.buffer.lines - std::min(before, call.buffer.lines));
      break;
    }
    case CTRL_P:
      if (const std::optional<uint32_t> typed = colour_window()) return carry_out(*typed, rules);
      break;
    case CTRL_F: find_and_replace(); break;
    case CTRL_Y: done = full.clipboard.cut(m, full.cutting); break;  // each one change for undo: no typing key
    case CTRL_V: {
      const unsigned before = call.buffer.lines;
      done = full.clipboard.paste(m);
      full.view.lines_put_in_above(call.buffer.lines - std::min(before, call.buffer.lines));
      break;
    }
    case FS_PASTE: put_in_paste(take_paste(), rules); break;
    default:
      m.set_shown_width(static_cast<std::size_t>(screen_cols() - 1));  // as the view shows the lines
      if (m.apply_key(code, static_cast<std::size_t>(ScreenView::text_rows(screen_rows())), done)) break;
      // A character, as the line editor would take it; control codes are keys here.
      if (code >= 0x20 && code != 0x7F && code < 0x110000 && typed_text_takes(code, rules)) done = m.insert(code);
      break;
  }
  full.cutting = code == CTRL_Y && done;
  if (!done) send_text("\a");  // no room: the line limit, or nothing to delete
  if (local_key_buffered()) draw();  // what a SysOp key shows comes after this
  return std::nullopt;
}

}  // namespace

void full_screen_notice(std::string text) { full.notice = std::move(text); }

std::optional<std::size_t> pick_tagline_on_full_screen(const std::vector<std::string>& lines) {
  if (lines.empty()) return std::nullopt;
  call.full_screen_keys = true;  // the cursor keys as the full screen's own
  const ScopeExit back([] {
    call.full_screen_keys = false;
    full.view.invalidate();
    send_text("\x1b[0m\x1b[2J\x1b[1;1H");
  });
  TaglinePicker picker(lines.size(), tagline_rows(screen_rows()));
  for (;;) {
    send_text(tagline_screen(lines, picker, screen_cols(), screen_rows()).c_str());
    const uint32_t key = wait_for_key();
    call.last_activity = check_time_left();
    switch (picker.key(key, static_cast<uint64_t>(clock_milliseconds()))) {
      case TaglinePicker::TAKE: return picker.at();
      case TaglinePicker::NONE: return std::nullopt;
      case TaglinePicker::FIND: {  // the word on the last row, then the next tagline that has it
        send_text((hints_row_cleared() + "Find: ").c_str());
        call.full_screen_keys = false;
        const std::string word = input_line({.max_len = 30, .mode = INPUT_TEXT});
        call.full_screen_keys = true;
        picker.find_next(taglines_with(lines, word));
        break;
      }
      case TaglinePicker::STAY: break;
    }
  }
}

FullScreenEnd full_screen_edit() {
  call.full_screen_keys = true;
  call.paging_mode = PAGING_OFF;
  const ScopeExit back([] {
    call.full_screen_keys = false;
    full.model.detach();  // the buffer as the line editor keeps it, however the editor ends
  });
  take_terminal_window();
  probe_window();
  undo_record(call_undo, call.buffer);  // what the menu did is a change of its own
  full.model.attach(static_cast<std::size_t>(text_columns_of_window(call.settings.width)), call.settings.max_lines);
  if (call.draft_resumed) {  // typing goes on at the draft's end, as in the line editor
    full.model.text_end();
    call.draft_resumed = false;
  }
  full.view.invalidate();
  full.view.forget_top();  // the menu's commands may have put lines in above where the screen began
  // A UTF-8 caller's terminal is a terminal of today (xterm's kind), with scrolling regions; a
  // code page 437 caller's may be an ANSI-BBS one, which has insert-line and delete-line.
  full.view.set_row_moves(call.settings.charset == 1 ? ScreenView::RowMoves::REGION : ScreenView::RowMoves::LINES);
  const LineEditorOptions rules = call_typing_rules();  // what typing may put in: the line editor's own rules
  ScreenSeen seen;
  call.last_activity = check_time_left();
  bool acted = false;
  for (unsigned taken = 1;; ++taken) {
    // Plain text typed at the end of a line is taken as a run, as a key at a time it would be.
    if (const std::size_t ran = full.model.append_run(typed_run())) {
      take_typed_run(ran);
      acted = true;
      if ((taken + ran) / 256 != taken / 256 && idle_too_long()) break;
      taken += static_cast<unsigned>(ran) - 1;
      continue;
    }
    const uint32_t code = get_key();
    if (code != 0 && taken % 256 == 0 && idle_too_long()) break;
    if (code == 0) {  // the batch is over: the screen catches up, then the clocks are looked at
      if (acted) call.last_activity = check_time_left();
      acted = false;
      if (!end_of_batch(seen)) break;
      continue;
    }
    acted = true;
    if (const std::optional<FullScreenEnd> end = carry_out(code, rules)) return *end;
  }
  if (!call.input_interrupted) {
    local_print("\nUser time-out...\n");
    end_program(EXIT_DROPPED);
  }
  return FullScreenEnd::MENU;
}
