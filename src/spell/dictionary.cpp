// Hunspell behind a small interface.
#include "spell/dictionary.h"

#include <hunspell/hunspell.h>
#include <unistd.h>
#include <utf8proc.h>

#include <cstdlib>

#include "base/utf8.h"
#include "text/columns.h"

// Looks words up in a Hunspell dictionary and finds the words of a line. Dictionary::open picks
// the files and notes whether they are in ISO8859-1; words then go to Hunspell through
// to_dictionary, and suggestions come back through from_dictionary, so callers deal in UTF-8.
// Answers are remembered in known_, which add also writes to, so that an added word overrides an
// earlier "unknown". Splitting a line and fitting a replacement's case need no open dictionary.
struct Dictionary::Handle {
  Hunhandle* h = nullptr;
};

// Returns null with the reason in why. A name such as "../x" is refused for its '.' and '/', so
// the path cannot leave the folders below.
std::unique_ptr<Dictionary> Dictionary::open(const std::string& lang, std::string& why) {
  // Only a plain name: it is put into a path.
  for (const char c : lang)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) {
      why = "no such dictionary name as \"" + lang + "\"";
      return nullptr;
    }
  for (const char* folder : {"/usr/share/hunspell/", "/usr/share/myspell/", "/usr/share/myspell/dicts/"}) {
    const std::string aff = folder + lang + ".aff", dic = folder + lang + ".dic";
    // Both files must be readable in the same folder; the first folder that has the pair wins.
    if (access(aff.c_str(), R_OK) != 0 || access(dic.c_str(), R_OK) != 0) continue;
    std::unique_ptr<Dictionary> d(new Dictionary);
    d->handle_ = new Handle;
    d->handle_->h = Hunspell_create(aff.c_str(), dic.c_str());
    if (!d->handle_->h) break;
    const char* encoding = Hunspell_get_dic_encoding(d->handle_->h);
    d->latin1_ = encoding && std::string_view(encoding) == "ISO8859-1";
    return d;
  }
  why = "the dictionary " + lang + " is not installed";
  return nullptr;
}

// h is still null when open gives up after Hunspell_create failed, hence the test.
Dictionary::~Dictionary() {
  if (handle_ && handle_->h) Hunspell_destroy(handle_->h);
  delete handle_;
}

std::string Dictionary::to_dictionary(const std::string& word) const {
  if (!latin1_) return word;
  std::string out;
  for (std::size_t i = 0; i < word.size();) {
    uint32_t cp = 0;
    // Malformed input is dropped. The loop relies on next_utf8_char moving i on even when it
    // fails.
    if (!next_utf8_char(word, i, cp)) continue;
    // Latin-1 bytes equal the first 256 code points: "é" (C3 A9) becomes the one byte E9. Anything
    // higher becomes '?'.
    out += cp < 0x100 ? static_cast<char>(cp) : '?';
  }
  return out;
}

std::string Dictionary::from_dictionary(const std::string& word) const {
  if (!latin1_) return word;
  std::string out;
  // Without the unsigned cast a byte such as E9 could turn negative and widen to a wrong code
  // point.
  for (const char c : word) append_utf8(out, static_cast<unsigned char>(c));
  return out;
}

// The cache is keyed by the exact spelling, so "The" and "the" are looked up separately.
bool Dictionary::knows(const std::string& word) {
  const auto seen = known_.find(word);
  if (seen != known_.end()) return seen->second;
  const bool known = Hunspell_spell(handle_->h, to_dictionary(word).c_str()) != 0;
  known_.emplace(word, known);
  return known;
}

std::vector<std::string> Dictionary::suggest(const std::string& word, std::size_t max) {
  char** list = nullptr;
  const int n = Hunspell_suggest(handle_->h, &list, to_dictionary(word).c_str());
  std::vector<std::string> out;
  for (int i = 0; i < n && out.size() < max; ++i) out.push_back(from_dictionary(list[i]));
  // Frees all n entries, also those beyond max that were not copied.
  Hunspell_free_list(handle_->h, &list, n);
  return out;
}

void Dictionary::add(const std::string& word) {
  Hunspell_add(handle_->h, to_dictionary(word).c_str());
  // Assigned, not emplaced: knows() has usually stored false for this word already, and emplace
  // would keep that.
  known_[word] = true;
}

namespace {
bool letter(uint32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT: case UTF8PROC_CATEGORY_LM:
    // Combining marks count as letters, so an accent stored as its own code point does not split a
    // word.
    case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_MN: case UTF8PROC_CATEGORY_MC: return true;
    default: return false;
  }
}
}  // namespace

std::vector<WordAt> words_of(std::string_view line) {
  std::vector<WordAt> words;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t at = i;
    uint32_t cp = 0;
    if (!next_utf8_char(line, i, cp) || !letter(cp)) continue;
    std::size_t end = i;
    bool digits = false;
    for (;;) {
      // j and k only look ahead; end moves once a character is accepted. A closing apostrophe with
      // no letter after it therefore stays outside the word.
      std::size_t j = end;
      uint32_t next = 0;
      if (j >= line.size() || !next_utf8_char(line, j, next)) break;
      if (letter(next) || (next >= '0' && next <= '9')) {
        digits = digits || (next >= '0' && next <= '9');
        end = j;
        continue;
      }
      // An apostrophe between letters belongs to the word (don't, l'eau).
      std::size_t k = j;
      uint32_t after = 0;
      if ((next == '\'' || next == 0x2019) && k < line.size() && next_utf8_char(line, k, after) && letter(after)) {
        end = k;
        continue;
      }
      break;
    }
    // A word with a digit in it, such as "abc1", is left out whole, and the scan goes on behind
    // it.
    if (!digits) words.push_back({at, std::string(line.substr(at, end - at))});
    i = end;
  }
  return words;
}

// "Teh" with "the" gives "The", "TEH" gives "THE". A lower-case word leaves the replacement as it
// is, so "Paris" keeps its capital.
std::string in_the_case_of(const std::string& word, const std::string& replacement) {
  if (word.empty() || replacement.empty()) return replacement;
  std::size_t i = 0;
  uint32_t first = 0;
  next_utf8_char(word, i, first);
  const bool capital = utf8proc_isupper(static_cast<utf8proc_int32_t>(first));
  // A single capital such as "I" does not count as all capitals; it raises just the first letter.
  bool all = capital && word.size() > i;
  for (std::size_t k = 0; k < word.size() && all;) {
    uint32_t cp = 0;
    // Only a lower-case letter rules out all capitals, so the apostrophe in "DON'T" does no harm.
    if (next_utf8_char(word, k, cp) && utf8proc_islower(static_cast<utf8proc_int32_t>(cp))) all = false;
  }
  std::string out;
  bool first_done = false;
  for (std::size_t k = 0; k < replacement.size();) {
    uint32_t cp = 0;
    if (!next_utf8_char(replacement, k, cp)) continue;
    if (all || (capital && !first_done)) cp = static_cast<uint32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp)));
    first_done = true;
    append_utf8(out, cp);
  }
  return out;
}
