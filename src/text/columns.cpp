// Widths and clusters, from utf8proc.
#include "text/columns.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <utf8proc.h>

#include <algorithm>
#include <cstring>

#include "base/text_ops.h"
#include "base/utf8.h"
#include "text/colour_codes.h"

int columns_detail::looked_up(uint32_t cp) {
  Known& k = known[(cp ^ (cp >> 8)) & 0xFF];
  k = Known{cp, utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp))};
  return k.width;
}

bool is_ascii(std::string_view text) {
  // Sixteen (or eight) bytes at a time, one test at the end: a line of text is a handful of words.
  uint64_t high = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  __m128i any = _mm_setzero_si128();
  for (; i + 16 <= text.size(); i += 16) any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)));
  if (_mm_movemask_epi8(any) != 0) return false;
#endif
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    high |= word;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  return (high & 0x8080808080808080u) == 0;
}

bool one_column_a_byte(std::string_view text) { return is_ascii(text) && !may_hold_codes(text, text_codes()); }

std::size_t text_columns(std::string_view text) {
  const ColourForm form = text_codes();
  const bool codes = may_hold_codes(text, form);
  if (!codes && is_ascii(text)) return text.size();
  std::size_t cols = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (codes) {
      if (const CodeAt code = code_at(text, i, form); code.length > 0) {
        cols += code.valid ? 0 : 1;  // an unknown code shows as "?"
        i += code.length;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++cols, ++i;
      continue;
    }
    uint32_t cp = 0;
    cols += next_utf8_char(text, i, cp) ? static_cast<std::size_t>(char_columns(cp)) : 1;
  }
  return cols;
}

std::size_t next_cluster(std::string_view text, std::size_t i, std::size_t& cols) {
  cols = 0;
  if (i >= text.size()) return i;
  // A colour code stands alone, of no column (an unknown one is its "?").
  const ColourForm form = text_codes();
  const char lead = code_lead(form);
  if (lead != '\0' && text[i] == lead) {
    if (const CodeAt code = code_at(text, i, form); code.length > 0) {
      cols = code.valid ? 0 : 1;
      return i + code.length;
    }
  }
  uint32_t cp = 0;
  if (!next_utf8_char(text, i, cp)) {
    cols = 1;
    return i;
  }
  cols = static_cast<std::size_t>(char_columns(cp));
  utf8proc_int32_t state = 0;
  for (;;) {
    if (i >= text.size()) return i;
    const auto next = static_cast<unsigned char>(text[i]);
    if (lead != '\0' && text[i] == lead && code_at(text, i, form).length > 0) return i;  // a code is no mark
    // ASCII after ASCII always breaks, CR LF aside: the common case needs no lookup.
    if (next < 0x80 && cp < 0x80 && !(cp == '\r' && next == '\n')) return i;
    std::size_t j = i;
    uint32_t following = 0;
    if (!next_utf8_char(text, j, following)) return i;
    if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(cp), static_cast<utf8proc_int32_t>(following),
                                         &state))
      return i;
    cols += static_cast<std::size_t>(char_columns(following));
    cp = following;
    i = j;
  }
}

namespace {

// The end of the piece that begins at text[i] when pieces are cut within cols columns: its
// cluster, or, when that cluster alone is wider than cols (a long chain of joined emoji), its
// first character (a malformed byte stands alone). Every piece is at least a byte long.
std::size_t next_piece(std::string_view text, std::size_t i, std::size_t cols, std::size_t& w) {
  const std::size_t end = next_cluster(text, i, w);
  if (w <= cols) return end;
  std::size_t j = i;
  uint32_t cp = 0;
  w = next_utf8_char(text, j, cp) ? static_cast<std::size_t>(char_columns(cp)) : 1;
  return j;
}

}  // namespace

std::size_t prefix_within_columns(std::string_view text, std::size_t cols) {
  // Printable ASCII is a column a byte; its last byte is left to the clusters below, as a
  // mark after it would join it.
  std::size_t plain = std::min(printable_ascii_run(text), cols);
  if (text_codes() == ColourForm::PIPE) plain = std::min(plain, text.substr(0, plain).find('|'));  // a code, maybe
  if (plain == text.size()) return plain;
  std::size_t i = plain > 0 ? plain - 1 : 0, used = i;
  while (i < text.size()) {
    std::size_t w = 0;
    const std::size_t end = next_piece(text, i, cols, w);
    if (used + w > cols && !(i == 0 && cols > 0)) break;  // the first piece is taken whatever it is
    used += w;
    i = end;
  }
  return i;
}

std::size_t prefix_within_bytes(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  // Back to the start of the character the cut would fall in: only over the continuation
  // bytes a lead byte before them asks for. A continuation byte that continues nothing is a
  // piece of its own, so a run of them is cut where max_bytes says.
  std::size_t n = max_bytes;
  while (n > 0 && max_bytes - n < 3 && is_continuation(static_cast<uint8_t>(text[n]))) --n;
  if (n == max_bytes || is_continuation(static_cast<uint8_t>(text[n]))) return max_bytes;
  const auto length = static_cast<std::size_t>(lead_length(static_cast<uint8_t>(text[n])));
  if (length <= max_bytes - n) return max_bytes;  // the character ends before the cut: stray bytes follow
  return n > 0 ? n : max_bytes;  // a character longer than max_bytes (a cut of under 4 bytes) is cut
}

bool printable_char(uint32_t cp) {
  if (cp < 0x80) return cp >= 0x20 && cp < 0x7F;
  if (cp == 0x200E || cp == 0x200F || cp == 0x061C) return true;  // the marks right-to-left text needs
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_CN:  // unassigned
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP: return false;
    default: return true;
  }
}

std::vector<std::size_t> row_starts(std::string_view text, std::size_t width) {
  std::vector<std::size_t> starts{0};
  if (text.size() <= width) return starts;  // no wider than its bytes: one row (the bulk of lines)
  if (one_column_a_byte(text)) {
    for (std::size_t at = width; at < text.size(); at += width) starts.push_back(at);
    return starts;
  }
  std::size_t used = 0, cols = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = next_piece(text, i, width, cols);
    if (used + cols > width && used > 0) {
      starts.push_back(i);
      used = 0;
    }
    used += cols;
    i = end;
  }
  return starts;
}
