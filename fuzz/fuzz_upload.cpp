// An uploaded file's bytes taken as typing takes them, under each call's rules, and any text
// cleaned as a BBS's field is: what comes out is well-formed UTF-8 whose every character the
// rules store, lines ended by CR LF alone, no control character and no unsafe one; the cleaned
// field holds no unsafe character where it was well-formed.
#include <cstdint>
#include <string>

#include "base/text_ops.h"
#include "base/utf8.h"
#include "edit/line_editor.h"
#include "edit/typed_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  LineEditorOptions rules;
  rules.mode = INPUT_TEXT;
  rules.restricted = data[0] & 1;
  rules.msgtmp = data[0] & 2;
  rules.high_characters = data[0] & 4;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const TypedText typed = as_typed(bytes, rules);
  const std::string& text = typed.text;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\r') {
      FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '\n');
      i += 2;
      continue;
    }
    uint32_t cp = 0;
    FUZZ_CHECK(next_utf8_char(text, i, cp));
    FUZZ_CHECK(!unsafe_char(cp));
    FUZZ_CHECK(typed_text_takes(cp, rules));
  }
  FUZZ_CHECK(typed.dropped <= bytes.size());

  const std::string clean = without_controls(bytes);
  FUZZ_CHECK(clean.size() <= bytes.size());
  for (std::size_t i = 0; i < clean.size();) {
    const std::size_t start = i;
    uint32_t cp = 0;
    if (next_utf8_char(clean, i, cp)) FUZZ_CHECK(!unsafe_char(cp));
    else FUZZ_CHECK(static_cast<unsigned char>(clean[start]) >= 0x80);  // no ASCII control is left
  }
  return 0;
}
