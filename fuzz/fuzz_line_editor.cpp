// The prompt editor driven by a key stream in each mode: the line never passes its limit
// plus one in columns, holds whole characters only and only what the mode accepts, never a
// refused key, and the template stays within its capacity.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <string>

#include "base/utf8.h"
#include "buffer/line_buffer.h"
#include "edit/line_editor.h"
#include "fuzz_check.h"
#include "text/colour_codes.h"
#include "text/columns.h"
#include "text/cp437.h"

static bool letter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool digit(uint32_t c) { return c >= '0' && c <= '9'; }
static const uint32_t WIDE_KEYS[] = {0x4E2D, 0x1F600, 0x0301, 0x200D, 0x20AC, 0x2014, 0xFF21, 0x0085};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  LineEditorOptions o;
  o.mode = data[0] % 16;
  o.max_len = data[1];
  o.upper_case = data[2] & 1;
  o.auto_return = data[2] & 2;
  o.masked = data[2] & 4;
  o.restricted = data[2] & 8;
  o.msgtmp = data[2] & 16;
  // Colour codes, which a text prompt takes (the message's lines); the widths count as the call's.
  o.codes = o.mode == INPUT_TEXT ? static_cast<ColourForm>((data[0] >> 4) & 3) : ColourForm::NONE;
  o.colour_echo = data[0] & 64;
  set_text_codes(o.codes);
  size_t i = 3;
  std::string prefill;
  if (data[2] & 32) {  // a pre-fill up to the first NUL: UTF-8 when it is, else code page 437
    while (i < size && data[i] != 0) prefill += static_cast<char>(data[i++]);
    prefill = decoded_text(prefill);
  }
  const bool wide = data[2] & 64;  // the keys: code page 437 bytes, or characters of every width
  std::string echo;
  LineEditor e(o, prefill, echo);
  const size_t first_key = i;
  // Characters copied from the template are not filtered again (Ctrl-V, -U, -W, -X, -Y), so
  // the filter's rules are checked only for lines typed without them.
  bool copied = false;
  for (; i < size; ++i) {
    if (data[i] >= 21 && data[i] <= 25) copied = true;
    const int before = e.columns();
    const uint32_t key = data[i] < 0x80 ? data[i] : wide ? WIDE_KEYS[data[i] % 8] : cp437_code_point(data[i]);
    const auto outcome = e.key(key, echo);
    if (outcome == LineEditor::FULL || outcome == LineEditor::ENTER) break;
    FUZZ_CHECK(e.columns() <= std::max(e.limit(), 0) + 1 || e.columns() <= before);
    FUZZ_CHECK(e.template_text().size() <= 4 * INPUT_TEMPLATE_MAX);
  }
  const std::string line = e.line();
  FUZZ_CHECK(static_cast<int>(text_columns(line)) == e.columns());
  if (prefill.empty()) FUZZ_CHECK(line.size() <= MAX_LINE_BYTES);
  std::u32string chars;
  for (size_t k = 0; k < line.size();) {
    uint32_t cp = 0;
    FUZZ_CHECK(next_utf8_char(line, k, cp));  // whole characters only
    chars.push_back(cp);
  }
  if (!(data[2] & 32) && !copied) {
    for (const uint32_t c : chars) {
      const bool lead = c != 0 && c == static_cast<uint32_t>(code_lead(o.codes));  // a colour code's
      FUZZ_CHECK(c != 0 && (c != 3 || lead) && c != 11 && c != 17 && c != 19);
      if (o.msgtmp) FUZZ_CHECK(c != 1 || lead);
      if (o.mode == INPUT_DIGITS || o.mode == INPUT_PHONE || o.mode == INPUT_DATE) FUZZ_CHECK(digit(c) || c == ' ');
      if (o.mode == INPUT_ALPHA) FUZZ_CHECK(letter(c) || c == ' ');
      if (o.mode == INPUT_YES_NO || o.mode == INPUT_YES_NO_KEY) FUZZ_CHECK(c == 'Y' || c == 'N' || c == ' ');
      if (o.mode == INPUT_TEXT && o.restricted) FUZZ_CHECK((c >= 32 && c <= 126) || lead);
      FUZZ_CHECK(c < 0x80 || c > 0x9F);  // no C1 control
    }
    if (o.mode >= INPUT_FILE_NAME && o.mode <= INPUT_PATH_MASK)
      FUZZ_CHECK(std::count(line.begin(), line.end(), '.') <= 1);
  }
  // The same keys as a UTF-8 caller's bytes, taken in runs where the prompt loop takes them
  // (take_run), else a character at a time: the same line, template and echo as above.
  if (!o.masked && !o.upper_case) {
    LineEditorOptions r = o;
    r.utf8_runs = true;
    std::string bytes;
    for (size_t k = first_key; k < size; ++k) {
      const uint32_t key = data[k] < 0x80 ? data[k] : wide ? WIDE_KEYS[data[k] % 8] : cp437_code_point(data[k]);
      append_utf8(bytes, key == 0 ? 0x20 : key);
    }
    std::string keys_echo, runs_echo;
    LineEditor by_keys(r, prefill, keys_echo), in_runs(r, prefill, runs_echo);
    bool keys_done = false, runs_done = false;
    for (size_t k = 0; k < bytes.size() && !keys_done;) {
      uint32_t cp = 0;
      if (!next_utf8_char(bytes, k, cp)) continue;
      const auto outcome = by_keys.key(cp, keys_echo);
      keys_done = outcome == LineEditor::FULL || outcome == LineEditor::ENTER;
    }
    for (size_t k = 0; k < bytes.size() && !runs_done;) {
      LineEditor::Outcome outcome = LineEditor::IGNORED;
      size_t n = in_runs.take_run(std::string_view(bytes).substr(k), runs_echo, outcome);
      if (n == 0) {
        uint32_t cp = 0;
        size_t next = k;
        if (next_utf8_char(bytes, next, cp)) outcome = in_runs.key(cp, runs_echo);
        n = next - k;
      }
      k += n;
      runs_done = outcome == LineEditor::FULL || outcome == LineEditor::ENTER;
    }
    FUZZ_CHECK(in_runs.line() == by_keys.line());
    FUZZ_CHECK(in_runs.template_text() == by_keys.template_text());
    FUZZ_CHECK(runs_echo == keys_echo);
    FUZZ_CHECK(runs_done == keys_done);
  }
  set_text_codes(ColourForm::NONE);
  return 0;
}
