// Hunspell behind a small interface.
#include "spell/dictionary.h"

#include <hunspell/hunspell.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utf8proc.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/utf8.h"
#include "text/columns.h"

struct Dictionary::Handle {
  Hunhandle* h = nullptr;     // suggests the near misses only (see open)
  Hunhandle* full = nullptr;  // every way Hunspell suggests: made when the near misses are none
  std::string aff, dic;
  std::vector<std::string> added;  // for the full one too
  bool near_only = false;  // h makes no n-gram suggestions
};

std::string without_ngram_suggestions(std::string_view affixes) {
  std::string out;
  for (std::size_t at = 0; at < affixes.size();) {
    const std::size_t end = std::min(affixes.find('\n', at), affixes.size());
    const std::string_view line = affixes.substr(at, end - at);
    const bool ngram_line = line.substr(0, 12) == "MAXNGRAMSUGS" &&
                            (line.size() == 12 || line[12] == ' ' || line[12] == '\t' || line[12] == '\r');
    if (!ngram_line) out.append(line).push_back('\n');
    at = end + 1;
  }
  out += "MAXNGRAMSUGS 0\n";
  return out;
}

namespace {
// The affix file without Hunspell's n-gram suggestions, in memory (a memfd, to be opened by
// path): the near misses (the edits Hunspell tries first, its replacement table, its keyboard
// and character maps) are what a typo needs, and its n-gram search compares the word with
// every word of the dictionary, as dear as loading it. -1 when that cannot be done.
int near_miss_affixes(const std::string& aff) {
  FILE* in = std::fopen(aff.c_str(), "rb");
  if (!in) return -1;
  std::string text;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) text.append(block, n);
  std::fclose(in);
  const std::string out = without_ngram_suggestions(text);
  const int fd = memfd_create("scrivo-affixes", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
    close(fd);
    return -1;
  }
  return fd;
}
}  // namespace

std::unique_ptr<Dictionary> Dictionary::open(const std::string& lang, std::string& why) {
  // Only a plain name: it is put into a path.
  for (const char c : lang)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) {
      why = "no such dictionary name as \"" + lang + "\"";
      return nullptr;
    }
  for (const char* folder : {"/usr/share/hunspell/", "/usr/share/myspell/", "/usr/share/myspell/dicts/"}) {
    const std::string aff = folder + lang + ".aff", dic = folder + lang + ".dic";
    if (access(aff.c_str(), R_OK) != 0 || access(dic.c_str(), R_OK) != 0) continue;
    std::unique_ptr<Dictionary> d(new Dictionary);
    d->handle_ = new Handle;
    d->handle_->aff = aff;
    d->handle_->dic = dic;
    // Near misses first: where /proc is not there (a chroot), every way at once.
    if (const int fd = near_miss_affixes(aff); fd >= 0) {
      const std::string in_memory = "/proc/self/fd/" + std::to_string(fd);
      if (access(in_memory.c_str(), R_OK) == 0) d->handle_->h = Hunspell_create(in_memory.c_str(), dic.c_str());
      close(fd);
      d->handle_->near_only = d->handle_->h != nullptr;
    }
    if (!d->handle_->h) d->handle_->h = Hunspell_create(aff.c_str(), dic.c_str());
    if (!d->handle_->h) break;
    const char* encoding = Hunspell_get_dic_encoding(d->handle_->h);
    d->latin1_ = encoding && std::string_view(encoding) == "ISO8859-1";
    return d;
  }
  why = "the dictionary " + lang + " is not installed";
  return nullptr;
}

Dictionary::~Dictionary() {
  if (handle_ && handle_->h) Hunspell_destroy(handle_->h);
  if (handle_ && handle_->full) Hunspell_destroy(handle_->full);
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

namespace {
// What Hunspell suggests for word, in the dictionary's encoding.
std::vector<std::string> suggestions_of(Hunhandle* h, const std::string& word) {
  char** list = nullptr;
  const int n = Hunspell_suggest(h, &list, word.c_str());
  std::vector<std::string> out(list, list + std::max(n, 0));
  Hunspell_free_list(h, &list, n);
  return out;
}
}  // namespace

std::vector<std::string> Dictionary::suggest(const std::string& word, std::size_t max) {
  const std::string asked = to_dictionary(word);
  std::vector<std::string> found = suggestions_of(handle_->h, asked);
  if (found.empty() && handle_->near_only) {
    // No near miss: every way Hunspell has, its n-gram search among them, from a dictionary
    // of its own (made once, with the words added so far).
    if (!handle_->full) {
      handle_->full = Hunspell_create(handle_->aff.c_str(), handle_->dic.c_str());
      if (handle_->full)
        for (const std::string& w : handle_->added) Hunspell_add(handle_->full, w.c_str());
    }
    if (handle_->full) found = suggestions_of(handle_->full, asked);
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < found.size() && out.size() < max; ++i) out.push_back(from_dictionary(found[i]));
  return out;
}

void Dictionary::add(const std::string& word) {
  const std::string w = to_dictionary(word);
  Hunspell_add(handle_->h, w.c_str());
  if (handle_->full) Hunspell_add(handle_->full, w.c_str());
  handle_->added.push_back(w);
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
