// Prompt editing: filters per mode, editing keys, template keys.
#include "edit/line_editor.h"

#include "base/edit_keys.h"
#include "buffer/line_buffer.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

bool is_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }
uint8_t to_upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }
uint8_t to_lower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }
bool in_set(uint8_t c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

constexpr uint8_t REFUSED_KEYS[] = {0, 3, 11, 17, 19};

// Keys that are never stored, whatever the mode: NUL, Ctrl-C, Ctrl-K, XON and XOFF, and
// Ctrl-A where the family's MSGTMP form takes it for a marker.
bool refused_key(uint8_t c, const LineEditorOptions& opt) {
  if (c == 1 && opt.msgtmp) return true;
  return std::find(std::begin(REFUSED_KEYS), std::end(REFUSED_KEYS), c) != std::end(REFUSED_KEYS);
}

// What a text prompt stores: anything in an open call; in a restricted one the printable
// characters, and 128..254 too where 8Dh is no line break.
bool text_mode_takes(uint8_t c, const LineEditorOptions& opt) {
  return !opt.restricted || (c >= 32 && c <= 126) || (opt.high_characters && c >= 128 && c <= 254);
}

bool upper_cased_mode(uint8_t mode) { return (mode >= INPUT_YES_NO && mode <= INPUT_PATH_MASK) || mode == INPUT_YES_NO_KEY; }

}  // namespace

bool typed_text_takes(uint8_t c, const LineEditorOptions& options) {
  switch (c) {
    case KEY_BACKSPACE: case KEY_TAB: case KEY_ENTER: case KEY_ERASE_LINE: case KEY_TEMPLATE_BACK:
    case KEY_TEMPLATE_SPACE: case KEY_TEMPLATE_WORD: case KEY_TEMPLATE_CHAR: case KEY_TEMPLATE_REST:
    case KEY_ERASE_WORD: case KEY_DELETE:
      return false;  // editing keys: typing never stores them
    default:
      return text_mode_takes(c, options) && !refused_key(c, options);
  }
}

char masked_echo_char() {
  static std::minstd_rand generator{std::random_device{}()};
  return static_cast<char>('!' + generator() % 10);
}

LineEditor::LineEditor(const LineEditorOptions& options, InputTemplate& prefill, std::string& echo)
    : opt_(options),
      template_(prefill),
      plain_text_(options.mode == INPUT_TEXT && !options.masked && !options.upper_case) {
  line_.reserve(MAX_LINE_TEXT + 1);  // one allocation for the line, not one per doubling
  if (!template_.empty()) {
    // A line of text given back to be retyped is never cut: the limit grows to hold it (up to
    // a buffer line), or accepting it unchanged would lose its end.
    const std::size_t held = std::min(template_.size(), MAX_LINE_TEXT);
    const std::size_t cap = opt_.mode == INPUT_TEXT ? std::max<std::size_t>(opt_.max_len, held) : opt_.max_len;
    template_.truncate(cap);
    template_changed();
    line_ = template_.view();
    limit_ = static_cast<int>(cap);
    if (!line_.empty()) echo += line_;
  } else {
    limit_ = opt_.max_len - 1;
  }
}

// The mode's shaping and filter; false when the character is not accepted.
bool LineEditor::accept(uint8_t& c) const {
  const bool first = line_.empty();
  const uint8_t before = first ? 0 : static_cast<uint8_t>(line_.back());
  const auto count = [&](char ch) { return std::count(line_.begin(), line_.end(), ch); };
  // Modes 10 and 11: capital first and after a space, "." or "-", small letters elsewhere.
  const auto capitalise = [&] { c = (first || in_set(before, " .-")) ? to_upper(c) : to_lower(c); };
  switch (opt_.mode) {
    case INPUT_ANY: return true;
    case INPUT_TEXT: return text_mode_takes(c, opt_);
    case INPUT_ALPHA: return is_letter(c) || c == ' ';
    case INPUT_DIGITS:
    case INPUT_PHONE:
    case INPUT_DATE: return is_digit(c);
    case INPUT_ALNUM: return is_letter(c) || is_digit(c) || c == ' ';
    case INPUT_YES_NO:
    case INPUT_YES_NO_KEY: return c == 'Y' || c == 'N';
    case INPUT_FILE_NAME:
    case INPUT_PATH:
    case INPUT_FILE_MASK:
    case INPUT_PATH_MASK: {
      static const char* const EXTRA[] = {"._-+=!@#$%^&<>/", "._-+=!@#$%^&<>/\\:", "._-+=!@#$%^&<>/?*",
                                          "._-+=!@#$%^&<>/?*\\:"};
      if (!is_letter(c) && !is_digit(c) && !in_set(c, EXTRA[opt_.mode - INPUT_FILE_NAME])) return false;
      return c != '.' || count('.') == 0;
    }
    case INPUT_PERSON_NAME:
      if (!is_letter(c) && !in_set(c, " .-")) return false;
      if (c == ' ' && (first || count(' ') > 0)) return false;
      capitalise();
      return true;
    case INPUT_TITLE:
      if (!is_letter(c) && !is_digit(c) && c != ' ') return false;
      if (c == ' ' && first) return false;
      capitalise();
      return true;
    case INPUT_CAPITALISED:
      if (c < 32 || c > 126) return false;
      if (first) c = to_upper(c);
      return true;
    default: return false;
  }
}

void LineEditor::store(uint8_t c, std::string& echo) {
  const std::size_t pos = line_.size();
  line_ += static_cast<char>(c);
  if (pos < template_len_) {
    template_.data()[pos] = static_cast<char>(c);
  } else if (template_len_ < InputTemplate::capacity) {
    template_.data()[template_len_++] = static_cast<char>(c);
    template_.data()[template_len_] = '\0';
  }
  if (opt_.mode == INPUT_YES_NO_KEY) return;
  echo.push_back(opt_.masked ? masked_echo_char() : static_cast<char>(c));
  const std::size_t n = line_.size();
  if (opt_.mode == INPUT_PHONE && (n == 3 || n == 6)) echo += "-";
  if (opt_.mode == INPUT_DATE && (n == 2 || n == 4)) echo += "/";
}

void LineEditor::erase_last(std::string& echo) {
  echo += "\b \b";
  line_.pop_back();
}

LineEditor::Outcome LineEditor::after_edit() {
  if (opt_.auto_return && static_cast<int>(line_.size()) >= limit_) return FULL;
  return ACTED;
}

LineEditor::Outcome LineEditor::key(uint8_t code, std::string& echo) {
  // Printable text at a text prompt, the bulk of every paste: taken as the general path below
  // would take it (no shaping, always accepted, echoed as typed), without its detours.
  if (plain_text_ && code >= 32 && code <= 126) {
    if (static_cast<int>(line_.size()) > limit_) return IGNORED;
    const std::size_t pos = line_.size();
    line_.push_back(static_cast<char>(code));
    if (pos < template_len_) {
      template_.data()[pos] = static_cast<char>(code);
    } else if (template_len_ < InputTemplate::capacity) {
      template_.data()[template_len_++] = static_cast<char>(code);
      template_.data()[template_len_] = '\0';
    }
    echo.push_back(static_cast<char>(code));
    return after_edit();
  }
  const std::size_t len = line_.size();
  const std::string_view tmpl = this->tmpl();
  switch (code) {
    case KEY_ENTER: return ENTER;
    case KEY_TAB:
      for (int i = 0; i < 4 && static_cast<int>(line_.size()) <= limit_; ++i) store(' ', echo);
      return after_edit();
    case KEY_TEMPLATE_REST:
      if (tmpl.size() <= len) return IGNORED;
      echo += tmpl.substr(len);
      line_ += tmpl.substr(len);
      return after_edit();
    case KEY_TEMPLATE_CHAR:
      if (tmpl.size() <= len) return IGNORED;
      line_ += tmpl[len];
      echo.push_back(tmpl[len]);
      return after_edit();
    case KEY_ERASE_WORD: {  // the last word (or only the trailing spaces)
      if (tmpl.size() < len) return IGNORED;
      if (!line_.empty() && line_.back() == ' ') {
        while (!line_.empty() && line_.back() == ' ') erase_last(echo);
      } else {
        while (!line_.empty() && line_.back() != ' ') erase_last(echo);
        while (!line_.empty() && line_.back() == ' ') erase_last(echo);
      }
      return after_edit();
    }
    case KEY_TEMPLATE_WORD: {  // with the spaces before it
      if (tmpl.size() <= len || tmpl.substr(len).find(' ') == std::string_view::npos) return IGNORED;
      std::size_t i = len;
      while (i < tmpl.size() && tmpl[i] == ' ') line_ += ' ', echo.append(" "), ++i;
      while (i < tmpl.size() && tmpl[i] != ' ') line_ += tmpl[i], echo.push_back(tmpl[i]), ++i;
      return after_edit();
    }
    case KEY_TEMPLATE_SPACE: {
      if (tmpl.size() < len) return IGNORED;
      std::string t(tmpl);
      t.insert(len, 1, ' ');
      if (limit_ >= 0 && t.size() > static_cast<std::size_t>(limit_)) t.resize(static_cast<std::size_t>(limit_));
      if (limit_ < 0) t.clear();
      template_.assign(t);
      template_changed();
      return after_edit();
    }
    case KEY_TEMPLATE_BACK: {
      if (line_.empty() || tmpl.size() < len) return IGNORED;
      std::string t(tmpl);
      t.erase(len - 1, 1);
      template_.assign(t);
      template_changed();
      return after_edit();
    }
    case KEY_ERASE_LINE:
      while (!line_.empty()) erase_last(echo);
      return after_edit();
    case KEY_BACKSPACE:
    case KEY_DELETE: {
      if (line_.empty()) return IGNORED;
      const std::size_t before = line_.size();
      erase_last(echo);
      if ((opt_.mode == INPUT_PHONE && (before == 3 || before == 6)) ||
          (opt_.mode == INPUT_DATE && (before == 2 || before == 4)))
        echo += "\b \b";
      return IGNORED;  // backspace leaves the idle clock running
    }
    default: break;
  }
  uint8_t c = code;
  if (opt_.upper_case || upper_cased_mode(opt_.mode)) c = to_upper(c);
  const bool room = static_cast<int>(line_.size()) <= limit_;
  if (!room || !accept(c) || refused_key(c, opt_)) return IGNORED;
  store(c, echo);
  if (opt_.mode == INPUT_YES_NO_KEY) return FULL;
  return after_edit();
}
