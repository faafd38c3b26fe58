// The key loop around the line editor.
#include "edit/input_line.h"

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base/call.h"
#include "base/edit_keys.h"
#include "base/scope_exit.h"
#include "base/exit.h"
#include "comm/caller_line.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "comm/watchdog.h"
#include "platform/local_keyboard.h"
#include "text/colour_codes.h"


// The echo of a batch of keys goes out as one text: one time check, one pass to the screens.
static void send_all(std::string& echo) {
  if (echo.empty()) return;
  send_text(echo.c_str());
  echo.clear();
}

// The rules for a call whose message file is (or is not) a reply's.
static LineEditorOptions typing_rules(bool reply) {
  LineEditorOptions rules;
  rules.mode = INPUT_TEXT;
  rules.restricted = call.settings.restricted;
  rules.codes = call.colour_form;
  // Ctrl-A marks the family's MSGTMP; where it is the colour form (Synchronet's MSGTMP) it is taken.
  rules.msgtmp = reply && rules.codes != ColourForm::CTRL_A;
  rules.high_characters = !(reply && call.handover == HANDOVER_FAMILY);  // not the family's form
  return rules;
}

LineEditorOptions call_typing_rules() { return typing_rules(reply_mode()); }

static bool idle_too_long() { return check_time_left() - call.last_activity > INPUT_IDLE_LIMIT; }

namespace {

// The echo's buffer is the last prompt's (a paste asks for a prompt a line): one allocation for
// all of them, however each is typed. A prompt inside a prompt has one of its own.
class EchoBuffer {
 public:
  EchoBuffer() {
    text.swap(spare());
    text.clear();
    text.reserve(128);
  }
  ~EchoBuffer() {
    if (text.capacity() > spare().capacity()) text.swap(spare());
  }
  EchoBuffer(const EchoBuffer&) = delete;
  EchoBuffer& operator=(const EchoBuffer&) = delete;
  std::string text;

 private:
  static std::string& spare() {
    static std::string kept;
    return kept;
  }
};

// What a paste is to a prompt: nothing (a question that takes one key), the question's text up
// to the paste's first line end, or, at a line of the message, its lines one by one.
enum class PasteUse : uint8_t { NONE, QUESTION, MESSAGE_LINE };

constexpr uint32_t CTRL_P = 16;

// The paste's characters into the editor as its text, never as keys: only what the prompt's
// filter takes goes in, a colour code where the line takes codes (its lead as the key that
// types one), and a line end is the message line's Enter. Whatever the prompt does not take
// is dropped, once.
LineEditor::Outcome take_pasted(LineEditor& editor, std::string& echo, PasteUse use, ColourForm codes) {
  if (use == PasteUse::NONE) {
    drop_paste();
    return LineEditor::IGNORED;
  }
  const std::u32string_view text = paste_left();
  LineEditor::Outcome outcome = LineEditor::ACTED;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = text[i];
    if (c == U'\r') {
      ++i;
      if (use == PasteUse::MESSAGE_LINE) {
        paste_taken(i, true);
        return LineEditor::ENTER;
      }
      break;
    }
    if ((c == 1 || c == 3) && i + 1 < text.size()) {  // a code of the call's form, whole
      if (use == PasteUse::MESSAGE_LINE && codes != ColourForm::NONE) {
        editor.key(codes == ColourForm::HEART ? CTRL_P : 1u, echo);
        outcome = editor.key(text[i + 1], echo);
      }
      i += 2;
    } else {
      outcome = editor.key(c, echo);
      ++i;
    }
    if (outcome == LineEditor::FULL) break;
  }
  paste_taken(i, use == PasteUse::MESSAGE_LINE && outcome == LineEditor::FULL);
  if (use != PasteUse::MESSAGE_LINE) drop_paste();
  return outcome == LineEditor::FULL ? LineEditor::FULL : LineEditor::ACTED;
}

// What has arrived, into the editor: plain text as a run, else a whole character, else one key
// through get_key. How many keys that was; 0 when none had arrived (the batch is over).
std::size_t take_keys(LineEditor& editor, std::string& echo, LineEditor::Outcome& outcome, PasteUse paste,
                      ColourForm codes) {
  outcome = LineEditor::IGNORED;
  const std::string_view arrived = editor.takes_runs() ? typed_run() : std::string_view();
  if (const std::size_t ran = editor.take_run(arrived, echo, outcome)) {
    take_typed_run(ran);
    return ran;
  }
  std::size_t length = 0;
  if (const uint32_t cp = typed_character(arrived, length)) {  // a whole one has arrived
    take_typed_run(length);
    outcome = editor.key(cp, echo);
    return 1;
  }
  const uint32_t code = get_key();
  if (code == 0) return 0;
  outcome = code == FS_PASTE ? take_pasted(editor, echo, paste, codes) : editor.key(code, echo);
  return 1;
}

// The line the prompt gives: the idle limit ends the call; an interruption (the SysOp's chat
// or shell) gives an empty line.
std::string prompt_result(const LineEditor& editor, bool full, int* columns) {
  bool keep = true;
  if (!full) {
    if (idle_too_long() && !call.input_interrupted) {
      local_print("\nUser time-out...\n");
      end_program(EXIT_DROPPED);
    }
    if (call.input_interrupted) {
      call.input_interrupted = false;
      keep = false;
    }
  }
  call.input_template.clear();
  if (columns) *columns = keep ? editor.columns() : 0;
  return keep ? editor.line() : std::string();
}

}  // namespace

std::string input_line(const Prompt& prompt) {
  if (call.typing_at == 0) take_caller_window();  // never in the middle of text entry
  const uint8_t mode = prompt.mode;
  call.paging_mode = PAGING_OFF;
  const bool reply = reply_mode();  // asked once a line
  const LineEditorOptions rules = typing_rules(reply);
  LineEditorOptions options{prompt.max_len, prompt.masked, prompt.upper_case, prompt.auto_return, mode,
                            call.settings.restricted, reply, rules.high_characters};
  options.utf8_runs = call.settings.charset == 1;
  if (mode == INPUT_TEXT && prompt.codes) {  // the message's lines: its colour codes, in colour
    options.msgtmp = rules.msgtmp;
    options.codes = rules.codes;
    options.colour_echo = call.settings.graphics != 0;
  }
  if (mode == INPUT_YES_NO) discard_typed_ahead();  // a confirmation is answered only once asked
  if (prompt.columns) *prompt.columns = -1;
  EchoBuffer buffer;
  std::string& echo = buffer.text;
  echo.assign(prompt.lead);
  LineEditor editor(options, call.input_template, echo);
  call.input_template.clear();  // the editor holds it now
  // A call that ends in the middle of a text line (the carrier, the time limit, the idle
  // limit) leaves what was typed of it for the draft.
  const int unwinding = std::uncaught_exceptions();
  const ScopeExit keep_unfinished([&] {
    if (call.typing_at != 0 && std::uncaught_exceptions() > unwinding) call.unfinished_line = editor.line();
  });
  call.last_activity = check_time_left();
  // A paste is this prompt's text only: a message's next line takes up the rest of the one that
  // came at the line before; any other prompt begins with none.
  const PasteUse paste = prompt.max_len <= 1 ? PasteUse::NONE
                         : mode == INPUT_TEXT && prompt.codes && call.typing_at != 0 ? PasteUse::MESSAGE_LINE
                                                                                    : PasteUse::QUESTION;
  if (paste != PasteUse::MESSAGE_LINE || !paste_goes_on()) drop_paste();

  // Every key that has already arrived is taken before the echo goes out, as one text (the
  // lead and the template's echo at its front): plain text in runs, any other key by itself.
  bool full = false, acted = false;
  for (unsigned taken = 0;;) {
    LineEditor::Outcome outcome;
    const std::size_t keys = paste_goes_on() ? (outcome = take_pasted(editor, echo, paste, options.codes), 1)
                                             : take_keys(editor, echo, outcome, paste, options.codes);
    if (keys == 0) {  // the batch is over: its echo goes out, then the clocks are looked at
      send_all(echo);
      if (acted) call.last_activity = check_time_left();
      acted = false;
      if (idle_too_long()) break;
      line_wait(WaitFor::INPUT, sleep_until_due_ms(call.last_activity + INPUT_IDLE_LIMIT + 1));
      continue;
    }
    // A flood that never pauses still meets the idle limit and the time checks.
    const unsigned before = taken;
    taken += static_cast<unsigned>(keys);
    if (taken / 256 != before / 256 && idle_too_long()) break;
    if (outcome == LineEditor::ENTER) break;
    if (outcome == LineEditor::FULL) {
      full = true;
      break;
    }
    acted = acted || outcome == LineEditor::ACTED;
    if (local_key_buffered()) send_all(echo);  // what a SysOp key shows comes after this echo
  }
  send_all(echo);
  if (acted) call.last_activity = check_time_left();
  // The editor's count is the line's as the call's colour codes show it.
  return prompt_result(editor, full, options.codes == text_codes() ? prompt.columns : nullptr);
}

char ask_key(uint8_t mode) {
  return input_line({.max_len = 1, .mode = mode, .upper_case = true, .auto_return = true})[0];
}
