// String helpers of the program shell: trims, case, and atol-style number reading.
#include "base/text_ops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/utf8.h"

#include <bit>
#include <cstring>

char* trim_left(char* text) {
  char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  // Source and target overlap, hence memmove; the + 1 brings the terminating NUL along.
  if (p != text) std::memmove(text, p, std::strlen(p) + 1);
  return text;
}

char* strip_newline(char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) text[--n] = '\0';
  return text;
}

char upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char* upper_case(char* text) {
  for (char* p = text; *p; ++p) *p = upper_char(*p);
  return text;
}

static bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int32_t atol32(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  bool negative = false;
  // One sign at most is taken: in "--5" the second "-" is no digit, so the result is 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Unsigned, because signed overflow is undefined while unsigned arithmetic wraps: "4294967297"
  // ends as 1, and negating 2147483648 below is well defined too.
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

bool starts_with_nocase(std::string_view name, std::string_view prefix) {
  // Checked first so that the cut below has exactly the prefix's length; a shorter name can't
  // match.
  if (name.size() < prefix.size()) return false;
  return equals_nocase(name.substr(0, prefix.size()), prefix);
}

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper_char(a[i]) != upper_char(b[i])) return false;
  return true;
}

bool split_switch(const char* arg, SwitchArg& out) {
  if (arg[0] != '-') return false;
  out.letter = upper_char(arg[1]);
  // For a lone "-" value points at the terminating NUL, an empty string, instead of one past it.
  out.value = arg[1] ? arg + 2 : arg + 1;
  return true;
}

std::string trimmed_copy(std::string_view text) {
  // The half-open range b..e is what is kept; text of blanks only brings b up to e and gives an
  // empty string.
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return std::string(text.substr(b, e - b));
}

namespace {

// Copies what text keeps to out: the ASCII that keep_ascii keeps and every well-formed
// character beyond ASCII that is not unsafe; how many characters (or bytes that are no UTF-8)
// were left out. A stray byte is never kept: two of them either side of what is left out
// would join into a character that was not there (C2 and 9B make the C1 CSI).
template <class KeepAscii>
std::size_t copy_safe(std::string_view text, std::string& out, KeepAscii keep_ascii) {
  std::size_t dropped = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (keep_ascii(b)) out += static_cast<char>(b);
      else ++dropped;
      ++i;
      continue;
    }
    const std::size_t start = i;
    uint32_t cp = 0;
    if (!next_utf8_char(text, i, cp) || unsafe_char(cp)) ++dropped;
    else out.append(text, start, i - start);
  }
  return dropped;
}

// Whether text could hold an unsafe character beyond ASCII: C2 begins the C1 controls, E2 the
// bidirectional controls and separators, EF and F3 the noncharacters and tags; F0..F4 the
// planes' last two code points.
bool may_hold_unsafe_beyond_ascii(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0xC2 || b == 0xE2 || b == 0xEF || lead_length(b) == 4) return true;
  }
  return false;
}

}  // namespace

std::string without_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  copy_safe(text, out, [](unsigned char b) { return b >= 0x20 && b != 0x7F; });
  return out;
}

std::size_t drop_unsafe_beyond_ascii(std::string& text) {
  if (!may_hold_unsafe_beyond_ascii(text)) return 0;
  std::string out;
  out.reserve(text.size());
  const std::size_t dropped = copy_safe(text, out, [](unsigned char) { return true; });
  text.swap(out);
  return dropped;
}

std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    // Only one CR goes, the one belonging to the line end; "a\r\n\r\nb" gives "a", "" and "b".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // Past the LF; when the text ends with one, start equals the size and no empty last line is
    // added.
    start = end + 1;
  }
  return lines;
}

std::size_t printable_ascii_run(std::string_view text) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: 20h..7Eh plus 60h are 80h..DEh, the only bytes that then read
  // as a signed number below -33.
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i printable = _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(0x60)), _mm_set1_epi8(-33));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(printable));
    if (mask != 0xFFFFu) return i + static_cast<std::size_t>(std::countr_zero(~mask));
  }
#endif
  for (; i + 8 <= text.size(); i += 8)
    if (const std::size_t n = printable_of_eight(text.data() + i); n < 8) return i + n;
  while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x7E) ++i;
  return i;
}

std::size_t utf8_plain_run(std::string_view text) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
    const __m128i c2 = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC2)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, c2)));
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  constexpr uint64_t ONES = 0x0101010101010101u, HIGH = ONES * 0x80;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    // A byte below 20h borrows into its high bit when 20h is taken away; a byte of C2h is a
    // zero byte once C2h is XORed out. The lowest byte marked is the first of either.
    const uint64_t c2 = w ^ (ONES * 0xC2);
    const uint64_t bad = (((w - ONES * 0x20) & ~w) | ((c2 - ONES) & ~c2)) & HIGH;
    if (bad != 0) {
      if constexpr (std::endian::native == std::endian::little) return i + static_cast<std::size_t>(std::countr_zero(bad)) / 8;
      break;
    }
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x20 && static_cast<unsigned char>(text[i]) != 0xC2) ++i;
  return i;
}

std::size_t ascii_run(std::string_view text) {
  constexpr uint64_t HIGH = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    // The word is only rejected here, not searched, so byte order doesn't matter; the loop below
    // finds the exact byte and also handles a tail shorter than eight.
    if (w & HIGH) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}
