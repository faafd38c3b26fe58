// The prompt editor driven by a key stream in each mode: the line never passes its limit
// plus one, holds only what the mode accepts, never a refused key, and the template stays
// within its capacity.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "edit/line_editor.h"
#include "fuzz_check.h"

static bool letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool digit(uint8_t c) { return c >= '0' && c <= '9'; }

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
  InputTemplate tmpl;
  size_t i = 3;
  if (data[2] & 32) {  // a pre-fill up to the first NUL
    std::string prefill;
    while (i < size && data[i] != 0) prefill += static_cast<char>(data[i++]);
    tmpl.assign(prefill);
  }
  std::string echo;
  LineEditor e(o, tmpl, echo);
  // Characters copied from the template are not filtered again (Ctrl-V, -U, -W, -X, -Y), so
  // the filter's rules are checked only for lines typed without them.
  bool copied = false;
  for (; i < size; ++i) {
    if (data[i] >= 21 && data[i] <= 25) copied = true;
    const size_t before = e.line().size();
    const auto outcome = e.key(data[i], echo);
    if (outcome == LineEditor::FULL || outcome == LineEditor::ENTER) break;
    FUZZ_CHECK(static_cast<int>(e.line().size()) <= std::max(e.limit(), 0) + 1 || e.line().size() <= before);
    FUZZ_CHECK(tmpl.size() <= INPUT_TEMPLATE_MAX);
  }
  const std::string& line = e.line();
  FUZZ_CHECK(line.size() <= INPUT_TEMPLATE_MAX + 1);
  if (!(data[2] & 32) && !copied) {
    for (const char ch : line) {
      const auto c = static_cast<uint8_t>(ch);
      FUZZ_CHECK(c != 0 && c != 3 && c != 11 && c != 17 && c != 19);
      if (o.msgtmp) FUZZ_CHECK(c != 1);
      if (o.mode == INPUT_DIGITS || o.mode == INPUT_PHONE || o.mode == INPUT_DATE) FUZZ_CHECK(digit(c) || c == ' ');
      if (o.mode == INPUT_ALPHA) FUZZ_CHECK(letter(c) || c == ' ');
      if (o.mode == INPUT_YES_NO || o.mode == INPUT_YES_NO_KEY) FUZZ_CHECK(c == 'Y' || c == 'N' || c == ' ');
      if (o.mode == INPUT_TEXT && o.restricted) FUZZ_CHECK(c >= 32 && c <= 126);
    }
    if (o.mode >= INPUT_FILE_NAME && o.mode <= INPUT_PATH_MASK)
      FUZZ_CHECK(std::count(line.begin(), line.end(), '.') <= 1);
  }
  return 0;
}
