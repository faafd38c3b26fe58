// Offering a draft back.
#include "shell/resume.h"

#include <ctime>

#include "base/call.h"
#include "buffer/line_buffer.h"
#include "comm/output.h"
#include "edit/input_line.h"
#include "files/drafts.h"

void offer_draft(int64_t now) {
  const std::string folder = draft_folder();
  const auto draft = read_draft(folder, settings.user_name.view());
  if (!draft) return;
  if (now - draft->saved_at > DRAFT_MAX_AGE || draft->lines.empty()) {
    remove_draft(folder, settings.user_name.view());
    return;
  }
  char when[32] = "";
  const std::time_t t = static_cast<std::time_t>(draft->saved_at);
  std::tm tm{};
  if (localtime_r(&t, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &tm);
  send_color(COLOR_PROMPT);
  print_fmt("\nYou have an unfinished message from %s. Resume it? (Y-n) ", when);
  if (ask_key(INPUT_YES_NO) == 'N') {
    remove_draft(folder, settings.user_name.view());
    send_text("\n");
    return;
  }
  send_text("\n");
  send_color(COLOR_TEXT);
  uint16_t number = line_count();
  for (const DraftLine& line : draft->lines) {
    if (number >= settings.max_lines) break;
    LineNode* node = new_line_node();
    if (!node) break;
    node->text.assign(line.text);
    node->line_end.assign(line.soft ? SOFT_END : HARD_END);
    node->number = ++number;
    link_block_before(node, node, nullptr);
    print_fmt("%03u: %s\n", static_cast<unsigned>(number), node->text.c_str());
  }
}

