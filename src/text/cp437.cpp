// The code page 437 glyph table.
#include "text/cp437.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include <utf8proc.h>

#include "base/text_ops.h"
#include "base/utf8.h"

namespace {

// Converts between code page 437 bytes and Unicode both ways, and makes control characters
// visible. The two glyph arrays are the one source: the UTF-8 table and the sorted reverse table
// are each built from them on first use and only read afterwards. Toward the code page, text is
// composed first, then each character beyond ASCII is tried as an exact glyph before Unicode's
// classes and decompositions. Toward UTF-8, bytes already well formed are kept and others go
// through the table.
constexpr uint16_t LOW[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // NUL shows blank
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by the byte less 80h: byte 82h reads entry 2, U+00E9.
constexpr uint16_t HIGH[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Entries have no terminator, so length must go with bytes. Four bytes are enough, as no glyph
// here lies above U+FFFF and so none takes more than three.
struct Utf8Table {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<uint8_t, 256> length{};
  Utf8Table() {  // through the one encoder
    for (int b = 0; b < 256; ++b) {
      std::string utf8;
      append_utf8(utf8, cp437_code_point(static_cast<uint8_t>(b)));
      std::copy(utf8.begin(), utf8.end(), bytes[b].begin());
      length[b] = static_cast<uint8_t>(utf8.size());
    }
  }
};

}  // namespace

uint32_t cp437_code_point(uint8_t b) {
  if (b < 32) return LOW[b];
  if (b == 0x7F) return 0x2302;
  if (b < 0x80) return b;
  return HIGH[b - 0x80];
}

// The view points into a static table, so it stays valid after the call and the caller frees
// nothing.
std::string_view cp437_utf8(uint8_t b) {
  static const Utf8Table table;
  return std::string_view(table.bytes[b].data(), table.length[b]);
}

namespace {
// The glyphs 128..255 by code point, for a search in place of a walk through the table.
struct ByCodePoint {
  std::array<std::pair<uint32_t, uint8_t>, 128> glyphs{};
  ByCodePoint() {
    for (int b = 128; b < 256; ++b) glyphs[b - 128] = {cp437_code_point(static_cast<uint8_t>(b)), static_cast<uint8_t>(b)};
    // Pairs sort by code point first, the order the binary search in cp437_from_code_point needs.
    std::sort(glyphs.begin(), glyphs.end());
  }
};
}  // namespace

uint8_t cp437_from_code_point(uint32_t cp) {
  static const ByCodePoint table;
  // Byte 0 sorts before every stored byte (128..255), so the search lands on the entry for cp
  // itself if there is one.
  const auto it = std::lower_bound(table.glyphs.begin(), table.glyphs.end(), std::pair<uint32_t, uint8_t>{cp, 0});
  return it != table.glyphs.end() && it->first == cp ? it->second : 0;
}

uint8_t cp437_closest(uint32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  // Must come before the classes: U+00AB is an opening quote by class, but has its own glyph, AEh,
  // and keeps it.
  if (const uint8_t b = cp437_from_code_point(cp)) return b;
  const auto c = static_cast<utf8proc_int32_t>(cp);
  switch (utf8proc_category(c)) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF: return 0;  // a joiner, a soft hyphen: nothing of their own to show
    case UTF8PROC_CATEGORY_ZS: return ' ';
    case UTF8PROC_CATEGORY_PD: return '-';
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:  // the single ones (U+2018..U+201B, U+2039, U+203A) are '
      return (cp >= 0x2018 && cp <= 0x201B) || cp == 0x2039 || cp == 0x203A ? '\'' : '"';
    default: break;
  }
  // Unicode classes these two as opening punctuation, not as quotes, so the switch lets them
  // through.
  if (cp == 0x201A || cp == 0x201E) return cp == 0x201A ? '\'' : '"';  // the low quotes open a quote too
  utf8proc_int32_t parts[8];
  int boundclass = 0;
  const utf8proc_ssize_t n = utf8proc_decompose_char(
      c, parts, 8, static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT | UTF8PROC_STRIPMARK),
      &boundclass);
  // Only a single remaining character will do: U+0113 leaves "e", while the ligature U+FB01 leaves
  // "f" and "i" and ends as '?'. An error is negative and ends there too.
  if (n == 1 && parts[0] >= 0 && static_cast<uint32_t>(parts[0]) != cp) {
    const auto base = static_cast<uint32_t>(parts[0]);
    if (base < 0x80 && base >= 0x20) return static_cast<uint8_t>(base);
    // The base may be a glyph beyond ASCII: U+03AC without its accent is U+03B1, byte E0h.
    if (const uint8_t b = cp437_from_code_point(base)) return b;
  }
  return '?';
}

// False for empty or plain ASCII text, and at the first malformed byte.
bool is_utf8_text(std::string_view text) {
  bool beyond_ascii = false;
  for (std::size_t i = 0; i < text.size();) {
    i += ascii_run(text.substr(i));
    if (i == text.size()) break;
    uint32_t cp = 0;
    if (!next_utf8_char(text, i, cp)) return false;
    beyond_ascii = beyond_ascii || cp >= 0x80;
  }
  return beyond_ascii;
}

// *lost is only ever set to true, so the caller clears it first. A '?' already in the text does
// not set it.
std::string utf8_to_cp437(std::string_view text, bool* lost) {
  std::string out;
  out.reserve(text.size());
  // A letter and its marks typed apart ("e" and U+0301) are the one code page 437 letter
  // they compose to.
  std::string composed;
  if (ascii_run(text) != text.size()) {
    utf8proc_uint8_t* nfc = nullptr;
    const utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                     &nfc, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // On failure, as with malformed input, the text is converted uncomposed: "e" and U+0301 then
    // give "e", not 82h.
    if (n >= 0 && nfc) {
      composed.assign(reinterpret_cast<const char*>(nfc), static_cast<std::size_t>(n));
      // text now views composed, which is declared outside this block so that it outlives the loop
      // below.
      text = composed;
    }
    std::free(nfc);
  }
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    if (!next_utf8_char(text, i, cp)) continue;  // malformed bytes are dropped
    // ASCII bypasses cp437_closest, whose 0 means "show nothing"; a NUL is therefore kept.
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (const uint8_t b = cp437_closest(cp)) {
      out += static_cast<char>(b);
      if (b == '?' && lost) *lost = true;
    }
  }
  return out;
}

std::string decoded_text(std::string_view bytes) {
  if (ascii_run(bytes) == bytes.size() || is_utf8_text(bytes)) return std::string(bytes);
  return cp437_to_utf8(bytes);
}

bool holds_controls(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x20 || b == 0x7F) return true;
    // C1 controls are C2h and 80h..9Fh in UTF-8. This test must match the one in
    // append_with_control_glyphs, which copies the text untouched when this returns false.
    if (b == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) < 0xA0) return true;
  }
  return false;
}

void append_with_control_glyphs(std::string& out, std::string_view text) {
  if (!holds_controls(text)) {  // the text as it is, as nearly all is
    out += text;
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    // Tested before the other controls, or a tab would come out as its glyph, U+25CB. CR and LF do
    // become glyphs, so line breaks do not survive.
    if (b == '\t') {
      out += ' ';
    } else if (b < 0x20 || b == 0x7F) {
      out += cp437_utf8(b);
    } else if (b == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) < 0xA0) {
      out += '?';  // a C1 control (a continuation byte of its own is no character either way)
      // C2h 9Bh gives one "?", but C2h before "A" gives "?A": the second byte is skipped only when
      // it is a continuation byte.
      if (static_cast<uint8_t>(text[i + 1]) >= 0x80) ++i;
    } else {
      out += text[i];
    }
  }
}

std::string with_control_glyphs(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  append_with_control_glyphs(out, text);
  return out;
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<uint8_t>(c);
    // Control bytes pass unchanged here, unlike in cp437_utf8, so line ends survive.
    if (b < 0x80) out += c;
    else out += cp437_utf8(b);
  }
  return out;
}
