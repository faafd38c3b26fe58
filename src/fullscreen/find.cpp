// A paragraph folded for matching, each folded byte traced to where it came from.
#include "fullscreen/find.h"

#include <cstdint>
#include <vector>

#include "base/utf8.h"
#include "buffer/line_buffer.h"
#include "text/case_fold.h"
#include "text/colour_codes.h"
#include "text/columns.h"

namespace {

// The text as find reads it, from a spot on, a grapheme cluster at a time: each in its matching
// form (ASCII lower-cased in place, the rest by text/case_fold), a valid colour code as nothing, a
// soft end as the space the wrap took, a hard end as the paragraph's end (no match crosses it).
// Only the folded bytes a match can span are kept, each traced to the spot it came from: each
// character is folded once, however many matches there are.
class Reader {
 public:
  Reader(const std::string& needle, const TextSpot& after, bool from_here)
      : needle_(needle), after_(after), from_here_(from_here) {}

  // Pass 0: from the spot to the text's end, the first match that begins past the spot (or at
  // it, from_here). Pass 1: from the text's start, the first match that begins before the spot
  // (or at it, when not from_here); none once a match could only begin past it.
  std::optional<TextMatch> scan(const LineNode* line, std::size_t at, int pass) {
    pass_ = pass;
    after_ordinal_ = pass == 0 ? 0 : NOT_YET;
    clear();
    const ColourForm form = text_codes();
    std::size_t ordinal = 0;
    for (const LineNode* p = line; p; p = p->next, at = 0, ++ordinal) {
      if (p == after_.line && pass == 1) after_ordinal_ = ordinal;
      const std::string& text = p->text;
      for (std::size_t i = at; i < text.size();) {
        if (const CodeAt code = code_at(text, i, form); code.length > 0 && code.valid) {  // shown as nothing
          i += code.length;
          continue;
        }
        // A grapheme cluster (a letter and the marks on it) at a time: a match begins and ends
        // only between clusters, never between a letter and its accent.
        const std::size_t start = i;
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80 && (i + 1 == text.size() || static_cast<unsigned char>(text[i + 1]) < 0x80)) {
          ++i;
          push(static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b), {p, start}, ordinal, true);
        } else {
          std::size_t cols = 0;
          const std::size_t end = std::max(next_cluster(text, i, cols), i + 1);
          bool first = true;
          while (i < end) {  // each character of it folded (decomposed: an accent typed apart matches)
            const std::size_t from = i;
            uint32_t cp = 0;
            if (!next_utf8_char(text, i, cp) && i == from) ++i;
            if (i > end) i = end;
            const std::string folded = matching_form(std::string_view(text).substr(from, i - from));
            for (std::size_t k = 0; k < folded.size(); ++k) {
              push(folded[k], {p, start}, ordinal, first);
              first = false;
            }
          }
        }
        bool stop = false;
        if (std::optional<TextMatch> m = match_ending({p, i}, stop)) return m;
        if (stop) return std::nullopt;
      }
      if (p->line_end.view() == HARD_END || !p->next) {
        clear();  // a paragraph's end: nothing spans it
        if (pass == 1 && after_ordinal_ != NOT_YET) return std::nullopt;  // the spot's paragraph is behind
      } else if (p->line_end.view() == SOFT_END) {  // the space the wrap took (a cut word has none)
        push(' ', {p, text.size()}, ordinal, true);
        bool stop = false;
        if (std::optional<TextMatch> m = match_ending({p, text.size()}, stop)) return m;
        if (stop) return std::nullopt;
      }
    }
    return std::nullopt;
  }

 private:
  static constexpr std::size_t NOT_YET = SIZE_MAX;
  struct Traced {
    TextSpot spot;
    std::size_t ordinal;  // the line's place in this scan
    bool starts;          // the byte begins its character's folded form
  };

  // Whether a match beginning at t begins past the spot (at it: from_here).
  bool past(const Traced& t) const {
    if (after_ordinal_ == NOT_YET) return false;
    if (t.ordinal != after_ordinal_) return t.ordinal > after_ordinal_;
    return t.spot.at > after_.at || (t.spot.at == after_.at && from_here_);
  }

  // The match that ends at `end` (the window's end, a character's end), if it is one this pass
  // gives; stop set where this pass can give none any more.
  std::optional<TextMatch> match_ending(TextSpot end, bool& stop) const {
    const std::size_t n = needle_.size();
    if (window_.size() - head_ >= n) {
      const std::size_t at = window_.size() - n;
      if (pass_ == 1 && past(from_[at])) {  // every match from here on would begin past it
        stop = true;
        return std::nullopt;
      }
      if (window_.back() == needle_.back() && from_[at].starts && window_.compare(at, n, needle_) == 0) {
        const Traced& start = from_[at];
        if (pass_ == 0 && start.ordinal == 0 && start.spot.at == after_.at && !from_here_) return std::nullopt;
        return TextMatch{start.spot, end};
      }
    }
    return std::nullopt;
  }

  void clear() {
    window_.clear();
    from_.clear();
    head_ = 0;
  }
  void push(char c, TextSpot spot, std::size_t ordinal, bool starts) {
    if (head_ >= 4096) {  // what no match can reach any more, dropped a block at a time
      window_.erase(0, head_);
      from_.erase(from_.begin(), from_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    window_.push_back(c);
    from_.push_back({spot, ordinal, starts});
    if (window_.size() - head_ > needle_.size()) ++head_;
  }

  const std::string& needle_;
  const TextSpot after_;
  const bool from_here_;
  int pass_ = 0;
  std::size_t after_ordinal_ = 0;
  std::string window_;
  std::vector<Traced> from_;
  std::size_t head_ = 0;  // bytes before the last needle's worth, not yet dropped
};

}  // namespace

std::optional<TextMatch> find_after(const LineBuffer& buffer, TextSpot after, std::string_view what, bool& wrapped,
                                    bool from_here) {
  wrapped = false;
  std::string needle;
  for (std::size_t i = 0; i < what.size();) {
    const std::size_t start = i;
    uint32_t cp = 0;
    if (!next_utf8_char(what, i, cp) && i == start) ++i;
    needle += matching_form(what.substr(start, i - start));
  }
  if (needle.empty() || !after.line) return std::nullopt;
  // From the spot to the text's end, then round from the text's start to the spot: one pass
  // over the text, each character folded once.
  Reader reader(needle, after, from_here);
  if (std::optional<TextMatch> m = reader.scan(after.line, after.at, 0)) return m;
  if (std::optional<TextMatch> m = reader.scan(buffer.head, 0, 1)) {
    wrapped = true;
    return m;
  }
  return std::nullopt;
}
