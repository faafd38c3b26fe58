// The spelling check's dialogue.
#include "shell/spelling.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "base/call.h"
#include "base/call_scoped.h"
#include "base/utf8.h"
#include "buffer/line_buffer.h"
#include "comm/output.h"
#include "edit/input_line.h"
#include "edit/line_editor.h"
#include "edit/reformat.h"
#include "spell/dictionary.h"
#include "text/columns.h"

namespace {

// The call's dictionary, opened at the first check: the words skipped for all stay skipped.
struct Spelling {
  std::unique_ptr<Dictionary> dictionary;
  // The name last asked for, stored even when opening it failed; the empty dictionary pointer then
  // makes the next check try again.
  std::string lang;
} spelling;

// Assigning a fresh Spelling destroys the old dictionary, and the words added to it by skip-all go
// with it.
void reset_spelling() { spelling = Spelling{}; }
const CallScoped spelling_of_the_call{reset_spelling};

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define SCRIVO_LEAKS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCRIVO_LEAKS_CHECKED 1
#endif
#endif

// The dictionary left at the end, still pointed at: a leak check sees it kept, not lost.
Dictionary* dictionary_left = nullptr;

void leave_dictionary_to_the_system() {
#ifndef SCRIVO_LEAKS_CHECKED
  // release() empties the unique_ptr, so the later destruction of spelling has nothing to free.
  dictionary_left = spelling.dictionary.release();
#endif
}

namespace {

std::string dictionary_name() {
  if (!call.settings.dictionary.empty()) return std::string(call.settings.dictionary.view());
  // A variable that is set but empty counts as not set.
  if (const char* set = std::getenv("SCRIVO_DICT"); set && *set) return set;
  return "en_US";
}

// Whether every character of a replacement could have been typed here.
bool typeable(const std::string& text) {
  // Broken UTF-8, a control character or a character the call's typing rules refuse each fail the
  // whole text. The loop has no step of its own: next_utf8_char moves i on.
  const LineEditorOptions rules = call_typing_rules();
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    if (!next_utf8_char(text, i, cp) || !typed_text_takes(cp, rules) || cp < 0x20) return false;
  }
  return true;
}

// SKIP also stands for a replacement left empty or refused: the check goes on behind the word,
// with the line unchanged.
enum class Answer { SKIP, STOP, REPLACED };

}  // namespace

std::string suggestion_rows(const std::vector<std::string>& suggestions, std::size_t columns) {
  if (suggestions.empty()) return "No suggestions.";
  std::string rows;
  std::size_t used = 0;
  for (std::size_t i = 0; i < suggestions.size(); ++i) {
    const std::string item = std::to_string(i + 1) + " " + suggestions[i];
    const std::size_t width = text_columns(item);
    // With 20 columns and items 7 wide, the second makes 7 + 2 + 7 = 16 and stays, while the third
    // would make 25 and opens a row. An item wider than a row still gets one to itself, because an
    // empty row is never ended.
    if (used > 0 && used + 2 + width > columns) {  // the row is full: a new one, never a word broken
      rows += "\n";
      used = 0;
    } else if (used > 0) {
      rows += "  ";
      used += 2;
    }
    rows += item;
    used += width;
  }
  return rows;
}

namespace {

// One unknown word: shown, and what the caller does with it.
Answer ask_about(LineNode* line, const WordAt& w, Dictionary& dict, std::size_t& replaced_by) {
  const std::vector<std::string> suggestions = dict.suggest(w.word);
  send_color(COLOR_TEXT);
  print_fmt("\n%03u: %s\n", static_cast<unsigned>(line->number), shown_line(line->text).c_str());
  // The 5 is the width of a prefix such as "007: ". Columns are counted rather than bytes, or a
  // two-byte "é" before the word would push the marks too far right.
  std::string marks(5 + text_columns(std::string_view(line->text).substr(0, w.at)), ' ');
  marks.append(std::max<std::size_t>(1, text_columns(w.word)), '^');
  send_text((marks + "\n").c_str());
  send_color(COLOR_PROMPT);
  send_text(suggestion_rows(suggestions, static_cast<std::size_t>(call.settings.width - 1)).c_str());
  send_text("\n[R]eplace, [S]kip, skip [A]ll, [Q]uit");
  if (!suggestions.empty()) print_fmt(", or 1-%u", static_cast<unsigned>(suggestions.size()));
  send_text(": ");
  for (;;) {
    const char key = ask_key(INPUT_TEXT);
    std::string replacement;
    if (key == 'Q') return Answer::STOP;
    if (key == 'S' || key == '\0') return Answer::SKIP;
    if (key == 'A') {
      dict.add(w.word);
      return Answer::SKIP;
    }
    // With two suggestions, '2' takes suggestions[1], while '3' falls through to the last branch,
    // is rubbed out and the wait goes on.
    if (key >= '1' && key <= '9' && static_cast<std::size_t>(key - '0') <= suggestions.size()) {
      replacement = suggestions[static_cast<std::size_t>(key - '1')];
    } else if (key == 'R') {
      send_text("\nReplace with: ");
      replacement = input_line({.max_len = static_cast<uint8_t>(call.settings.width - 7), .mode = INPUT_TEXT});
      if (replacement.empty()) return Answer::SKIP;
    } else {
      send_text("\b \b");
      continue;
    }
    // Done before the checks below, so that they judge the text that will really go in.
    replacement = in_the_case_of(w.word, replacement);
    if (!typeable(replacement)) {
      send_text("\nThat word cannot be typed here.\n");
      return Answer::SKIP;
    }
    // The change is tried on a copy, so a refusal leaves the line untouched.
    std::string replaced = line->text;
    replaced.replace(w.at, w.word.size(), replacement);
    if (line_fit(replaced) < replaced.size()) {  // more than a line holds: the line stays as it is
      send_text("\nThe line has no room for that.\n");
      return Answer::SKIP;
    }
    // Noted while the line still holds its old text, so it has to stay ahead of the assignment.
    note_text_change(call.buffer, line);
    line->text = std::move(replaced);
    replaced_by = replacement.size();
    return Answer::REPLACED;
  }
}

}  // namespace

// One optional space, then at most four ASCII letters or digits, then '>'. A bare ">" counts;
// "HELLO>" does not, since the fifth letter stands where '>' must be.
bool quoted_line(const char* text) {
  const char* p = text;
  if (*p == ' ') ++p;
  int letters = 0;
  while (letters < 4 && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9'))) ++p, ++letters;
  return *p == '>';
}

// Each question ends the pass over a line's words, and the next pass splits the line afresh,
// because a replacement may have changed the text and its offsets. A line is finished when a pass
// asks nothing.
void check_spelling() {
  const std::string lang = dictionary_name();
  if (!spelling.dictionary || spelling.lang != lang) {
    std::string why;
    spelling.dictionary = Dictionary::open(lang, why);
    spelling.lang = lang;
    if (!spelling.dictionary) {
      print_fmt("\nNo spelling check: %s.\n", why.c_str());
      return;
    }
  }
  Dictionary& dict = *spelling.dictionary;
  send_text("\nChecking the spelling...\n");
  renumber_lines(call.buffer);  // the numbers shown
  for (LineNode* line = call.buffer.head; line; line = line->next) {
    if (quoted_line(line->text.c_str())) continue;
    std::size_t from = 0;  // words before it are done
    for (;;) {
      bool asked = false;
      for (const WordAt& w : words_of(line->text)) {
        if (w.at < from || dict.knows(w.word)) continue;
        std::size_t replaced_by = 0;
        const Answer answer = ask_about(line, w, dict, replaced_by);
        if (answer == Answer::STOP) {
          send_text("\n");
          return;
        }
        // A byte offset just behind the word, which keeps a skipped word from being asked about
        // again at the same place.
        from = w.at + w.word.size();
        if (answer == Answer::REPLACED) {
          // The paragraph wrapped again as F does; the check goes on after the new word.
          from = w.at + replaced_by;
          // Only the number is carried across the rewrapping; the node is looked up again by it,
          // so no earlier pointer is relied on.
          const uint16_t n = line->number;
          if (line->next && line->line_end.view() != HARD_END) reformat_from(n);
          else if (text_columns(line->text) > static_cast<std::size_t>(call.settings.width - 8)) reformat_from(n);
          renumber_lines(call.buffer);
          line = line_at(call.buffer, n);
        }
        asked = true;
        break;
      }
      if (!asked) break;
    }
  }
  send_text("\nSpelling checked.\n");
}
