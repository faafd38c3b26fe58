// A spelling dictionary (Hunspell's): which words it knows, what it suggests for the others,
// and the words a caller adds for the call. Words in and out are UTF-8.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Dictionary {
 public:
  // The installed dictionary for lang (en_US, de_DE, ...), looked for where Debian puts them
  // (/usr/share/hunspell, /usr/share/myspell); why says what was missing.
  static std::unique_ptr<Dictionary> open(const std::string& lang, std::string& why);
  ~Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  bool knows(const std::string& word);
  // At most max suggestions, the dictionary's best first.
  std::vector<std::string> suggest(const std::string& word, std::size_t max = 9);
  // Known from now on, for as long as the dictionary is open.
  void add(const std::string& word);

 private:
  Dictionary() = default;
  std::string to_dictionary(const std::string& word) const;
  std::string from_dictionary(const std::string& word) const;

  struct Handle;
  Handle* handle_ = nullptr;
  bool latin1_ = false;  // a dictionary in ISO 8859-1 (else UTF-8)
  std::unordered_map<std::string, bool> known_;  // words already looked up: a text repeats them
};

// An affix file's text with Hunspell's n-gram suggestions turned off: its own MAXNGRAMSUGS
// line left out, "MAXNGRAMSUGS 0" at the end.
std::string without_ngram_suggestions(std::string_view affixes);

// The words of a line: each a run of letters (and marks, digits and inner apostrophes), with
// where it begins in the line's bytes.
struct WordAt {
  std::size_t at;
  std::string word;
};
std::vector<WordAt> words_of(std::string_view line);
// replacement shaped like the word it replaces: all capitals, a capital first, or as typed.
std::string in_the_case_of(const std::string& word, const std::string& replacement);
