// Asking for a tagline and the line editor's list of them.
#include "shell/tagline_prompt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "base/call.h"
#include "base/call_scoped.h"
#include "buffer/line_buffer.h"
#include "comm/output.h"
#include "edit/call_undo.h"
#include "edit/input_line.h"
#include "edit/typed_text.h"
#include "files/taglines.h"
#include "fullscreen/editor.h"
#include "platform/clock.h"
#include "platform/door_log.h"
#include "platform/dos_fs.h"

namespace {

constexpr std::size_t TAGLINE_FILE_MAX = 1024 * 1024;

bool told_why_none = false;  // the door log hears once a call why there are no taglines
const CallScoped taglines_of_the_call{[] { told_why_none = false; }};

void log_once(const std::string& why) {
  if (!std::exchange(told_why_none, true)) door_log("no tagline prompt: " + why);
}

// The sysop's taglines, as typing takes text in this call and cut to the message's width
// less their lead.
// Taglines turned off (DISABLE.TAG, SCRIVO_TAGLINES=none) or never set up (no file anywhere)
// are no fault to log; a file named that is not there, cannot be read or holds none is.
std::vector<std::string> call_taglines() {
  if (taglines_disabled()) return {};
  std::string why;
  const std::string path = tagline_file(why);
  if (path.empty()) {
    if (!why.empty()) log_once(why);
    return {};
  }
  const std::string bytes = read_file_text(path, TAGLINE_FILE_MAX);
  if (bytes.empty()) {
    log_once(path + " cannot be read, or is empty");
    return {};
  }
  const int width = call.settings.width - 7 - 4;
  std::vector<std::string> lines = taglines_of(as_typed(bytes, call_typing_rules()).text, static_cast<std::size_t>(std::max(width, 20)));
  if (lines.empty()) log_once(path + " holds no tagline");
  return lines;
}

void list_taglines(const std::vector<std::string>& lines, const std::vector<std::size_t>& which) {
  std::string out;
  for (const std::size_t i : which) {
    out.clear();
    char number[16];
    std::snprintf(number, sizeof number, "\n%4zu: ", i + 1);
    out += number;
    out += shown_line(lines[i]);
    if (send_text(out.c_str()) == 1) return;
  }
}

// A page at a time: a number takes that one, Enter the next page, R one at random, /word
// the ones that have it, Q none.
std::optional<std::size_t> pick_tagline_in_lines(const std::vector<std::string>& lines) {
  const std::size_t page = call.settings.screen_length > 6 ? call.settings.screen_length - 4u : 10u;
  std::size_t first = 0;
  bool show = true;
  for (;;) {
    if (show) {
      std::vector<std::size_t> which;
      for (std::size_t i = first; i < lines.size() && i < first + page; ++i) which.push_back(i);
      list_taglines(lines, which);
    }
    show = true;
    send_color(COLOR_PROMPT);
    print_fmt("\nTagline # (1-%zu), [R]andom, /word finds, [Enter] more, [Q] none: ", lines.size());
    send_color(COLOR_TEXT);
    const std::string answer = input_line({.max_len = 30, .mode = INPUT_TEXT});
    if (answer.empty()) {
      first = first + page < lines.size() ? first + page : 0;
      continue;
    }
    if (answer == "q" || answer == "Q" || answer[0] == '\x1b') return std::nullopt;
    if (answer == "r" || answer == "R") return random_tagline(lines.size(), static_cast<uint64_t>(clock_milliseconds()));
    if (answer[0] == '/') {
      const std::vector<std::size_t> found = taglines_with(lines, answer.substr(1));
      if (found.empty()) send_text("\nNo tagline has that.");
      list_taglines(lines, found);
      show = false;
      continue;
    }
    char* end = nullptr;
    const unsigned long n = std::strtoul(answer.c_str(), &end, 10);
    if (*end == '\0' && n >= 1 && n <= lines.size()) return n - 1;
    send_text("\nNo such tagline.");
    show = false;
  }
}

}  // namespace

void offer_tagline(bool full_screen) {
  const std::vector<std::string> lines = call_taglines();
  if (lines.empty()) return;
  send_color(COLOR_PROMPT);
  send_text("\nAdd a tagline? (Y-n) ");
  if (ask_key(INPUT_YES_NO) == 'N') return;
  const std::optional<std::size_t> chosen = full_screen ? pick_tagline_on_full_screen(lines) : pick_tagline_in_lines(lines);
  if (!chosen) return;
  undo_record(call_undo, call.buffer);  // the tagline is a change of its own
  if (!put_tagline(lines[*chosen])) send_text("\nNo room for a tagline.\n");
  undo_record(call_undo, call.buffer);
}
