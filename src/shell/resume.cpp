// Offering a draft back.
#include "shell/resume.h"

#include <ctime>

#include "base/call.h"
#include "buffer/line_buffer.h"
#include "comm/output.h"
#include "edit/input_line.h"
#include "edit/line_editor.h"
#include "files/drafts.h"
#include "text/columns.h"
#include "base/utf8.h"

namespace {

// A draft line as the caller could have typed it here: what typing would have refused (an
// escape sequence, a control code, a character the restricted rules keep out) is left out.
std::string typeable(std::string_view text) {
  const LineEditorOptions rules = call_typing_rules();
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    uint32_t c = 0;
    if (next_utf8_char(text, i, c) && typed_text_takes(c, rules)) append_utf8(out, c);
  }
  return out;
}

}  // namespace

void offer_draft(int64_t now) {
  const std::string folder = caller_draft_folder();
  if (const std::string why = draft_folder_problem(folder); !why.empty()) {
    local_print("\nNo drafts are kept: %s\n", why.c_str());
    return;
  }
  const auto draft = read_draft(folder, call.settings.user_name.view());
  if (!draft) return;
  const int64_t saved_at = std::min(draft->saved_at, now);  // a clock set back: as if just now
  if (now - saved_at > DRAFT_MAX_AGE || draft->lines.empty()) {
    remove_draft(folder, call.settings.user_name.view());
    return;
  }
  char when[32] = "";
  const std::time_t t = static_cast<std::time_t>(saved_at);
  std::tm tm{};
  if (localtime_r(&t, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &tm);
  send_color(COLOR_PROMPT);
  print_fmt("\nYou have an unfinished message from %s. Resume it? (Y-n) ", when);
  if (ask_key(INPUT_YES_NO) == 'N') {
    remove_draft(folder, call.settings.user_name.view());
    send_text("\n");
    return;
  }
  send_text("\n");
  send_color(COLOR_TEXT);
  call.draft_resumed = true;
  // The draft is the whole text of the earlier call, the file it was opened on included.
  clear_buffer(call.buffer);
  uint16_t number = 0;
  std::size_t taken = 0;
  for (const DraftLine& line : draft->lines) {
    if (number >= call.settings.max_lines) break;
    LineNode* node = new_line_node();
    if (!node) break;
    node->text = typeable(line.text);
    node->line_end.assign(line.soft ? SOFT_END : HARD_END);
    node->number = ++number;
    link_block_before(call.buffer, node, node, nullptr);
    print_fmt("%03u: %s\n", static_cast<unsigned>(number), shown_line(node->text).c_str());
    ++taken;
  }
  if (taken < draft->lines.size()) {
    for (std::size_t i = taken; i < draft->lines.size(); ++i)
      call.draft_overflow.push_back(
          DraftLine{typeable(draft->lines[i].text), draft->lines[i].soft});
    print_fmt("\nThe draft has %u more lines than this message can hold: they stay in the draft.\n",
              static_cast<unsigned>(call.draft_overflow.size()));
  }
}
