// The menu, the dispatcher and the commands carried out here: statistics, continue, insert,
// edit and retype, erase, load and append, save and partial save.
#include "shell/menu.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "base/call_scoped.h"
#include "base/exit.h"
#include "base/text_ops.h"
#include "browse/directory.h"
#include "browse/help_view.h"
#include "buffer/line_buffer.h"
#include "edit/call_undo.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "comm/status_line.h"
#include "comm/watchdog.h"
#include "edit/input_line.h"
#include "edit/line_commands.h"
#include "edit/numbers.h"
#include "edit/read_lines.h"
#include "edit/reformat.h"
#include "edit/text_entry.h"
#include "files/load.h"
#include "files/save.h"
#include "shell/tagline_prompt.h"
#include "platform/dos_fs.h"
#include "handover/header.h"
#include "shell/find_replace.h"
#include "shell/quit.h"
#include "shell/settings.h"
#include "shell/spelling.h"
#include "shell/upload.h"

namespace {

// The commands that reach the server's files, which menu_prompt refuses to a restricted caller.
// strchr also finds the terminating NUL, so this says true for '\0' (Enter alone); the key has to
// be tested for NUL before it is passed here.
bool file_command(char key) { return std::strchr("L$APV", key) != nullptr; }

// Besides showing the figures, this is where the caller can change the subject and the recipient
// of the message. Each is asked for only when the header already has one, so an empty field stays
// empty.
void statistics() {
  send_color(COLOR_PROMPT);
  print_fmt("\n%lu bytes free.\n", static_cast<unsigned long>(bytes_free()));
  // A restricted caller is not shown where on the server the file lives.
  const std::string_view file = call.settings.message_file.view();
  print_fmt("Filename: %s\n", std::string(call.settings.restricted ? base_name(file) : file).c_str());
  print_fmt("%ld minutes remaining\n", minutes_left());
  print_fmt("%u lines remaining\n", static_cast<unsigned>(static_cast<uint16_t>(call.settings.max_lines - line_count(call.buffer))));
  const char* original = "Original msg ";
  if (!call.header.from.empty()) print_fmt("%sfrom %s\n", original, call.header.from.c_str());
  if (!call.header.to.empty()) print_fmt("%sto %s\n", original, call.header.to.c_str());
  if (!call.header.date.empty()) print_fmt("%sdate: %s\n", original, call.header.date.c_str());
  if (!call.header.subject.empty()) {
    print_fmt("Subject:\n %s\n", call.header.subject.c_str());
    send_text("New SUBJ:\n -> ");
    const std::string answer = input_line({.max_len = 72, .mode = INPUT_CAPITALISED});
    // An answer of one or two characters is dropped like Enter alone, and the old subject stays;
    // three are enough to replace it.
    if (answer.size() > 2) call.header.subject.assign(answer);
    send_text("\n");
  }
  if (!call.header.recipient.empty()) {
    print_fmt("This msg to %s\n", call.header.recipient.c_str());
    send_text("New TO: ");
    const std::string answer = input_line({.max_len = 36, .mode = INPUT_PERSON_NAME});
    if (!answer.empty()) call.header.recipient.assign(answer);
    send_text("\n");
  }
}

void continue_entry() {
  if (LineNode* p = line_at(call.buffer, line_count(call.buffer))) {
    send_color(COLOR_LINE_NUMBER);
    print_fmt("\n%03u: %s", static_cast<unsigned>(line_count(call.buffer)), shown_line(p->text).c_str());
  }
  text_entry(static_cast<uint16_t>(line_count(call.buffer) + 1));
}

// E and T share the choice of a line. n starts as the line count, so Enter alone takes the last
// line, while a number read as 0 aborts.
void edit_or_retype(bool retype) {
  uint16_t n = line_count(call.buffer);
  if (n == 0) return;
  send_text(retype ? "\nReType" : "\nEdit");
  print_fmt(" which line # (1-%u): ", static_cast<unsigned>(n));
  const std::string answer = read_line_number();
  if (!answer.empty()) n = prompt_number(answer);
  if (n == 0) {
    send_text("\nAborted");
    return;
  }
  LineNode* p = line_at(call.buffer, n);
  if (!p) {
    print_fmt("\nCan't find line #%u\n", static_cast<unsigned>(n));
    return;
  }
  send_color(COLOR_TEXT);
  print_fmt("\nLine #%u now reads:\n%03u: %s", static_cast<unsigned>(n), static_cast<unsigned>(n), shown_line(p->text).c_str());
  if (!retype) {
    alter_line(n);
    return;
  }
  // The old text must be taken before delete_line, as p is not to be used once its line is gone.
  // Entry then opens at the same number n, so the retyped line goes in where the old one stood;
  // menu_prompt clears the template afterwards.
  call.input_template = p->text;
  delete_line(call.buffer, n);
  send_text("\nReType line:");
  text_entry(n);
}

void insert_lines() {
  const uint16_t n = line_count(call.buffer);
  if (n == 0) return;
  if (n >= call.settings.max_lines) {
    send_color(COLOR_LIMIT);
    send_text("\nMaximum lines allowed already entered.\n");
    return;
  }
  print_fmt("Begin insertion at line # (1-%u): ", static_cast<unsigned>(n));
  const uint16_t k = prompt_number(read_line_number());
  // Insertion goes before an existing line, so with 5 lines the answer 6 aborts; adding after the
  // end is what C does.
  if (k == 0 || (k != 1 && !line_at(call.buffer, k))) {
    send_text("\nAborted");
    return;
  }
  if (LineNode* before = line_at(call.buffer, static_cast<uint16_t>(k - 1))) {
    send_color(COLOR_TEXT);
    print_fmt("\nPrevious line reads:\n%03u: %s", static_cast<unsigned>(k - 1), shown_line(before->text).c_str());
  }
  text_entry(k);
}

void erase_text() {
  if (line_count(call.buffer) == 0) return;
  send_text("Erase & start over...are you sure? (Y-n) ");
  if (ask_key(INPUT_YES_NO) == 'N') return;
  clear_buffer(call.buffer);
  text_entry(1);
}

void load_or_append(bool append) {
  if (append && line_count(call.buffer) == 0) return;
  send_text("Enter filename: ");
  const std::string answer = input_line({.max_len = 79, .mode = INPUT_PATH_MASK});
  if (answer.empty()) return;
  // A copy, not the view: the next assignment overwrites the characters a view would point at, and
  // the old name is needed again when the file is not found.
  const std::string previous(call.settings.message_file.view());
  call.settings.message_file.assign(answer);
  upper_case(call.settings.message_file.data());
  if (!file_exists(call.settings.message_file.view())) {  // a mistyped name is no new save name
    print_fmt("\nCan't find %s.\n", call.settings.message_file.c_str());
    call.settings.message_file.assign(previous);
    return;
  }
  // load_file is given no name: it depends on message_file having been set above. Nothing here
  // puts the old name back after the load, so a later save offers the new one.
  load_file(append);
}

void partial_range() {
  send_color(COLOR_PROMPT);
  const uint16_t count = line_count(call.buffer);
  print_fmt("Save line (1-%u) #", static_cast<unsigned>(count));
  std::string answer = read_line_number();
  if (answer.empty()) {
    send_text("\nAborted\n");
    return;
  }
  const uint16_t first = prompt_number(answer);
  if (first == 0 || first > count) {
    send_text("\nAborted");
    return;
  }
  send_text("-#");
  answer = read_line_number();
  // Enter alone at the second number saves the single line first, and the number is printed as if
  // typed: 4 and then Enter gives 4-4. A range that runs backwards or past the last line is
  // refused, not trimmed.
  uint16_t last = first;
  if (!answer.empty()) last = prompt_number(answer);
  else print_fmt("%u", static_cast<unsigned>(last));
  if (last < first || last > count) {
    send_text("\nAborted");
    return;
  }
  save_message(first, last);
}


// The tagline is asked for once a call: a save that failed and is tried again keeps it.
bool tagline_offered = false;
// The flag is static and outlives a single call, so this registers the function that sets it back.
const CallScoped tagline_of_the_call{[] { tagline_offered = false; }};
void offer_tagline_once(bool full_screen) {
  // The flag is set before the prompt runs, so an offer that was declined or broken off by an
  // exception also counts as made.
  if (std::exchange(tagline_offered, true)) return;
  offer_tagline(full_screen);
}

}  // namespace

void save_command(bool partial, bool full_screen) {
  if (line_count(call.buffer) == 0) return;
  // A restricted save ends the call; one that failed comes back here with the text kept, so
  // the caller can try again or quit.
  if (call.settings.restricted) {
    offer_tagline_once(full_screen);
    // Zero means saved, and end_program then leaves by throwing ProgramExit. The return below is
    // reached only after a failed save. partial plays no part here: a restricted caller saves the
    // whole text.
    if (save_message(1, line_count(call.buffer)) == 0) end_program(EXIT_OK);
    return;
  }
  send_text("Enter filename: ");
  const std::string previous(call.settings.message_file.view());
  if (!previous.empty()) print_fmt("[%s] ", previous.c_str());
  const std::string answer = input_line({.max_len = 79, .mode = INPUT_PATH_MASK});
  if (!answer.empty()) call.settings.message_file.assign(answer);
  // Enter alone keeps the name in the brackets; with no name from either side there is nothing to
  // save to.
  if (call.settings.message_file.empty()) return;
  upper_case(call.settings.message_file.data());
  redraw_status_line();
  if (!partial) {
    if (load_was_cut(call.settings.message_file.view())) {
      print_fmt("\n%s was cut when it was loaded: saving replaces all of it. Save anyway? (y-N) ",
                call.settings.message_file.c_str());
      // Here the default is no: any key but Y leaves without saving. The name just entered stays
      // the current one, as it does after a full save.
      if (ask_key(INPUT_YES_NO) != 'Y') return;
    }
    offer_tagline_once(full_screen);
    save_message(1, line_count(call.buffer));
    return;
  }
  if (call.settings.message_file.view() == previous) send_text("\nWARNING: Same as current filename.\n");
  partial_range();
  // A partial save only borrows the name: the previous one comes back whether the range was saved
  // or aborted, so that a later S still offers the message's own file.
  call.settings.message_file.assign(previous);
  redraw_status_line();
}

char menu_prompt() {
  undo_record(call_undo, call.buffer);  // what the caller did since the last menu is one change to undo
  call.input_template.clear();
  send_color(COLOR_MENU);
  print_fmt("\n%ld minutes left.", minutes_left());
  send_text("\n[C]ontinue [I]nsert [D]elete [R]ead ");
  // The two halves take 36 and 39 columns, 75 together, so a screen narrower than 79 gets them on
  // separate rows. The second pair, 39 and 37, is split by the same test.
  if (call.settings.width < 79) send_text("\n");
  send_text("Re[T]ype [N]ewbuff [S]ave [Q]uit [E]dit\n");
  send_text("[M]ove [F]orm [H]elp [!]Stats [>]Quote ");
  if (!call.settings.restricted) {
    if (call.settings.width < 79) send_text("\n");
    send_text("[L]oad [A]ppnd [P]rtSve [$]Dir [V]iew");
  }
  // This setting only controls whether the keys are listed; K, Z, U and W are accepted below
  // either way.
  if (call.settings.show_more_commands) send_text("\n[K]Spell [Z]Undo [U]pload [W]Find");
  send_text("\n->  ");
  discard_typed_ahead();  // keys sent before the menu was there are no commands
  for (;;) {
    call.input_template.clear();
    // Blanks one column and steps back onto it. On the first pass that is the second space of the
    // prompt, which is there for this; after a refused key it clears the place for the next one.
    send_text("\b \b");
    const char key = ask_key(INPUT_TEXT);
    // NUL is let through by name, before strchr could match it with the string's end. Other keys
    // outside COMMAND_KEYS are ignored without a message, and so are file commands in a restricted
    // call.
    if (key != '\0' && !std::strchr(COMMAND_KEYS, key)) continue;
    if (key != '\0' && file_command(key) && call.settings.restricted) continue;
    return key;
  }
}

// Enter alone arrives as NUL and falls to default, so the menu is just shown again. A new command
// needs its key both here and in COMMAND_KEYS, or menu_prompt never returns it.
void run_command(char key) {
  switch (key) {
    case 'C': continue_entry(); break;
    case 'I': insert_lines(); break;
    case 'D': delete_lines(); break;
    case 'R': read_lines(); break;
    case 'T': edit_or_retype(true); break;
    case 'E': edit_or_retype(false); break;
    case 'N': erase_text(); break;
    case 'S': save_command(false); break;
    case 'P': save_command(true); break;
    case 'Q': quit_editor(false); break;
    case 'M': move_lines(); break;
    case 'F': reformat_paragraph(); break;
    case 'H':
    case '?': show_text_file(true); break;
    case 'V': show_text_file(false); break;
    case '!': statistics(); break;
    case '>': quote_message(); break;
    case 'L': load_or_append(false); break;
    case 'A': load_or_append(true); break;
    case '$': list_directory(); break;
    case 'K': check_spelling(); break;
    case 'U': upload_message(); break;
    case 'W': find_and_replace_lines(); break;
    case 'Z':
      send_text(undo_last(call_undo, call.buffer) ? "\nThe last change is undone.\n" : "\nNothing to undo\n");
      break;
    default: break;
  }
}

// The loop has no exit of its own: a command ends the program through end_program, whose
// ProgramExit exception unwinds through here. Catching it in this loop would keep the call alive.
void run_command_loop() {
  for (;;) {
    const char key = menu_prompt();
    send_text("\n");
    run_command(key);
  }
}
