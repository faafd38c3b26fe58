// A paragraph folded for matching, each folded byte traced to where it came from.
#include "fullscreen/find.h"

#include <vector>

#include "base/utf8.h"
#include "buffer/line_buffer.h"
#include "text/case_fold.h"
#include "text/colour_codes.h"
#include "text/columns.h"

namespace {

struct Folded {
  std::string text;
  std::vector<TextSpot> from;     // for each byte of text: the spot of the character it came from
  std::vector<bool> starts;       // whether the byte begins that character's folded form
  std::vector<std::size_t> line;  // the paragraph's line (0, 1, ...) it came from
};

const LineNode* paragraph_start(const LineNode* p) {
  while (p->prev && p->prev->line_end.view() != HARD_END) p = p->prev;
  return p;
}

// The paragraph from first, folded; last set to its last line.
Folded folded_paragraph(const LineNode* first, const LineNode*& last) {
  Folded f;
  const ColourForm form = text_codes();
  std::size_t index = 0;
  for (const LineNode* p = first; p; p = p->next, ++index) {
    last = p;
    const std::string& text = p->text;
    for (std::size_t i = 0; i < text.size();) {
      if (const CodeAt code = code_at(text, i, form); code.length > 0 && code.valid) {  // shown as nothing
        i += code.length;
        continue;
      }
      const std::size_t start = i;
      uint32_t cp = 0;
      if (!next_utf8_char(text, i, cp) && i == start) ++i;
      const std::string form_of = matching_form(std::string_view(text).substr(start, i - start));
      for (std::size_t k = 0; k < form_of.size(); ++k) {
        f.text += form_of[k];
        f.from.push_back({p, start});
        f.starts.push_back(k == 0);
        f.line.push_back(index);
      }
    }
    if (p->line_end.view() == HARD_END || !p->next) break;
    if (p->line_end.view() == SOFT_END) {  // the space the wrap took
      f.text += ' ';
      f.from.push_back({p, text.size()});
      f.starts.push_back(true);
      f.line.push_back(index);
    }
  }
  return f;
}

// Whether a comes after b in the paragraph (line index, then offset).
bool after_spot(std::size_t a_line, std::size_t a_at, std::size_t b_line, std::size_t b_at) {
  return a_line > b_line || (a_line == b_line && a_at > b_at);
}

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
  const LineNode* first = paragraph_start(after.line);
  std::size_t after_index = 0;
  for (const LineNode* p = first; p != after.line; p = p->next) ++after_index;
  // The cursor's paragraph from the cursor on, the paragraphs after it, then round from the
  // text's start to the cursor's paragraph again (its part before the cursor).
  const LineNode* p = first;
  for (int pass = 0; pass < 2; ++pass) {
    while (p) {
      const LineNode* last = p;
      const Folded f = folded_paragraph(p, last);
      const bool home = p == first;
      for (std::size_t at = f.text.find(needle); at != std::string::npos; at = f.text.find(needle, at + 1)) {
        const std::size_t end = at + needle.size();
        if (!f.starts[at] || (end < f.text.size() && !f.starts[end])) continue;  // within a character's folded form
        const bool past = after_spot(f.line[at], f.from[at].at, after_index, after.at) ||
                          (from_here && f.line[at] == after_index && f.from[at].at == after.at);
        if (home && pass == 0 && !past) continue;
        if (home && pass == 1 && past) return std::nullopt;  // round to where it began
        wrapped = pass == 1;
        const TextSpot stop = end < f.text.size() ? f.from[end] : TextSpot{last, last->text.size()};
        return TextMatch{f.from[at], stop};
      }
      if (home && pass == 1) return std::nullopt;
      p = last->next;
    }
    p = buffer.head;
  }
  return std::nullopt;
}
