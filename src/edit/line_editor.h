// The editing logic of a prompt, without I/O: one key at a time goes in, and out come the
// the text to echo and whether the line is done. The mode filters and
// shaping, the length rule, the template keys and the refused keys all live here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/call.h"
#include "base/colour_form.h"


enum InputMode : uint8_t {
  INPUT_ANY = 0,
  INPUT_TEXT = 1,
  INPUT_ALPHA = 2,
  INPUT_DIGITS = 3,
  INPUT_ALNUM = 4,
  INPUT_YES_NO = 5,
  INPUT_FILE_NAME = 6,
  INPUT_PATH = 7,
  INPUT_FILE_MASK = 8,
  INPUT_PATH_MASK = 9,
  INPUT_PERSON_NAME = 10,
  INPUT_TITLE = 11,
  INPUT_PHONE = 12,
  INPUT_DATE = 13,
  INPUT_CAPITALISED = 14,
  INPUT_YES_NO_KEY = 15,
};


struct LineEditorOptions {
  uint8_t max_len = 1;
  bool masked = false;
  bool upper_case = false;
  bool auto_return = false;
  uint8_t mode = INPUT_ANY;
  bool restricted = false;  // INPUT_TEXT takes only 32..126
  bool msgtmp = false;      // Ctrl-A is refused as well
  // Where 8Dh is no line break (today's packages' hand-overs, plain files) a restricted text
  // prompt takes the code page's printable characters 128..254 too; in the family's BBS form,
  // where 8Dh ends a line softly, it does not.
  bool high_characters = false;
  // The colour codes of the call's form a text prompt takes (Ctrl-A and a letter, Ctrl-P and
  // a digit stored as WWIV's Ctrl-C and the digit, or |NN) and, with colour_echo, echoes as
  // their colours; a restricted call takes them too. None: Ctrl-A and Ctrl-P are keys as ever.
  ColourForm codes = ColourForm::NONE;
  bool colour_echo = false;
  bool utf8_runs = false;  // the bytes a run brings are UTF-8 (a UTF-8 caller's), not code page 437
};

// Whether a character could have been typed into a text line under these options: the rule
// for text that arrives by another way than the keyboard (a draft put back).
bool typed_text_takes(uint32_t c, const LineEditorOptions& options);
// The same for a character (no control) as TextModel::replace_to asks it, options a
// LineEditorOptions.
bool typed_char_takes(uint32_t c, const void* options);

class LineEditor {
 public:
  enum Outcome {
    IGNORED,    // refused key, or an editing key whose condition failed: the idle clock runs on
    ACTED,      // stored or edited, line not full: the idle clock restarts
    FULL,       // auto_return and the line reached its limit: return at once
    ENTER,      // Enter: the return path with its idle and interruption checks
  };

  // Starts a call: the template (UTF-8), when not empty, pre-fills the line (and is echoed).
  LineEditor(const LineEditorOptions& options, std::string_view prefill, std::string& echo);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // A key: a character (its code point) or an editing code. The echo is UTF-8.
  Outcome key(uint32_t code, std::string& echo);

  // A run of keys as they arrived: the printable ASCII at its start (with utf8_runs, when it
  // begins beyond ASCII, the printable characters of either kind) is taken as key() would
  // take it one by one, up to the end of the run, the line's limit (FULL with auto_return)
  // or the first other byte (left for key()). The count of bytes taken; outcome as key()'s
  // for the last of them (IGNORED when none was stored).
  std::size_t take_run(std::string_view bytes, std::string& echo, Outcome& outcome);
  bool takes_runs() const { return plain_text_; }

  // The line typed, as UTF-8.
  std::string line() const;
  // The template as typing has left it (a character typed takes the place of the one at its
  // place), as UTF-8.
  std::string template_text() const;
  // The limit, in columns.
  int limit() const { return limit_; }
  int columns() const { return cols_; }

 private:
  std::size_t take_utf8_run(std::string_view bytes, std::string& echo, Outcome& outcome);
  void store_ascii(std::string_view run);
  void typed_into_template(std::size_t pos, std::size_t n);
  Outcome plain_key(char c, std::string& echo);
  Outcome template_key(uint32_t code, std::string& echo);
  Outcome erase_key(uint32_t code, std::string& echo);
  Outcome character(uint32_t code, std::string& echo);
  Outcome after_edit();
  Outcome code_key(uint32_t code, std::string& echo, bool& taken);
  void store_code(const std::u32string& code, std::string& echo);
  void echo_paint(std::string& echo) const;
  std::size_t trailing_code() const;
  bool after_lead() const;
  std::size_t copy_unit(std::size_t i, std::string& echo);
  uint32_t last_shown() const;
  bool accept(uint32_t& c) const;
  bool room_for(uint32_t c) const;
  void store(uint32_t c, std::string& echo);
  void put(uint32_t c, std::string& echo);
  void erase_last(std::string& echo);
  void erase_shown(std::string& echo);
  void erase_with_codes(std::string& echo);

  LineEditorOptions opt_;
  // The template and the line by characters: the template keys count characters, and a
  // character typed takes the place of the template's character at the same place.
  std::u32string template_;
  const bool plain_text_;  // a text prompt that neither masks nor shapes
  std::u32string line_;
  int cols_ = 0;           // the columns the line fills
  std::size_t bytes_ = 0;  // its length in UTF-8
  // The line as UTF-8, while only runs (and a template of plain ASCII) have filled it: their
  // bytes are its characters' encoding. Any key() but Enter ends it, and line() encodes.
  std::string utf8_;
  bool utf8_whole_ = false;
  int limit_;
  bool code_pending_ = false;  // Ctrl-A or Ctrl-P typed: the next key says which colour
};

// The random echo of a masked prompt: one of the ten characters "!" to "*".
char masked_echo_char();
