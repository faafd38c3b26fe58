// The menu's find and replace, on the text as the line editor keeps it.
#include "shell/find_replace.h"

#include <string>
#include <vector>

#include "base/call.h"
#include "buffer/line_buffer.h"
#include "comm/carrier.h"
#include "comm/output.h"
#include "comm/watchdog.h"
#include "edit/input_line.h"
#include "edit/line_editor.h"
#include "fullscreen/find.h"
#include "fullscreen/text_model.h"
#include "platform/signals.h"

namespace {

// Every match of what in the text, in the order it reads.
std::vector<TextMatch> every_match(std::string_view what) {
  std::vector<TextMatch> matches;
  TextSpot at{call.buffer.head, 0};
  bool from_here = true, wrapped = false;
  while (const std::optional<TextMatch> match = find_after(call.buffer, at, what, wrapped, from_here)) {
    if (wrapped) break;
    matches.push_back(*match);
    at = match->start;
    from_here = false;
  }
  return matches;
}

// Each line a match is on, once, with its number, as R lists them; false when the caller
// stopped the listing at its More prompt.
bool list_lines(const std::vector<TextMatch>& matches) {
  renumber_lines(call.buffer);  // the numbers shown
  const LineNode* listed = nullptr;
  std::string line;
  for (const TextMatch& match : matches) {
    for (const LineNode* p = match.start.line; p; p = p->next) {
      if (p != listed) {
        listed = p;
        line.clear();
        append_color(line, COLOR_LINE_NUMBER);
        append_line_number(line, p->number);
        append_color(line, COLOR_TEXT);
        line += shown_line(p->text);
        line += '\n';  // one text: the More prompt's answer is the one looked at
        call.paging_mode = PAGING_LINES;
        const bool stopped = send_text(line.c_str()) == 1;
        call.paging_mode = PAGING_OFF;
        if (stopped) return false;
      }
      if (p == match.end.line) break;
    }
  }
  return true;
}

// Why a replacement could not be made: no line left for the paragraph to re-wrap into, else
// a line that would pass what a line holds.
const char* no_room_for_it(const TextModel& model) {
  return model.room_for_line() ? "a line would hold more than a line can" : "the line limit";
}

struct Replaced {
  std::size_t made = 0, not_made = 0;
  const char* why = "";
};

// Each match from the text's start replaced, the paragraph re-wrapped within the lines a
// caller types (as many as were listed); each replacement whole or not made at all.
Replaced replace_all(std::string_view what, const std::string& with, std::size_t listed) {
  TextModel model(call.buffer);
  model.attach(static_cast<std::size_t>(call.settings.width - 7), call.settings.max_lines);
  const LineEditorOptions rules = call_typing_rules();
  Replaced done;
  TextSpot at{call.buffer.head, 0};
  bool wrapped = false, from_here = true;
  while (done.made + done.not_made < listed) {
    // However many there are, the BBS wanting the node back and the time limit end the call.
    if (termination_requested()) carrier_lost();
    if ((done.made + done.not_made) % 256 == 255) check_time_left();
    const std::optional<TextMatch> match = find_after(call.buffer, at, what, wrapped, from_here);
    if (!match || wrapped) break;
    model.go_to(const_cast<LineNode*>(match->start.line), match->start.at);
    if (model.replace_to(TextModel::Cursor{const_cast<LineNode*>(match->end.line), match->end.at}, with, typed_char_takes, &rules)) {
      ++done.made;
      at = TextSpot{model.cursor().line, model.cursor().at};  // after the replacement
      from_here = true;
    } else {  // left as it was: the search goes on after it
      ++done.not_made;
      done.why = no_room_for_it(model);
      at = match->start;
      from_here = false;
    }
  }
  model.detach();
  line_count(call.buffer);
  return done;
}

}  // namespace

void find_and_replace_lines() {
  if (line_count(call.buffer) == 0) return;
  send_color(COLOR_PROMPT);
  send_text("\nFind: ");
  const std::string what = input_line({.max_len = 60, .mode = INPUT_TEXT});
  if (what.empty()) {
    send_text("\nAborted\n");
    return;
  }
  send_text("\nReplace with: ");
  const std::string with = input_line({.max_len = 60, .mode = INPUT_TEXT});
  send_text("\n");
  const std::vector<TextMatch> matches = every_match(what);
  if (matches.empty()) {
    send_text("\nString not found.\n");
    return;
  }
  if (!list_lines(matches) || with.empty()) return;  // N at More: nothing is replaced either
  send_color(COLOR_PROMPT);
  print_fmt("Replace all %u? (Y-n) ", static_cast<unsigned>(matches.size()));
  if (ask_key(INPUT_YES_NO) == 'N') return;
  const Replaced replaced = replace_all(what, with, matches.size());
  print_fmt("\n%u replaced.\n", static_cast<unsigned>(replaced.made));
  if (replaced.not_made > 0)
    print_fmt("%u not replaced, left as they were: %s.\n", static_cast<unsigned>(replaced.not_made), replaced.why);
}
