// Cleaning and quoting the text being answered.
#include "handover/quote_text.h"

#include <algorithm>
#include <vector>

#include "base/text_ops.h"
#include "base/utf8.h"
#include "buffer/line_buffer.h"
#include "text/colour_codes.h"
#include "text/columns.h"
#include "text/cp437.h"
#include "text/quote_marks.h"

std::string plain_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ' ' && i + 1 < name.size() && (name[i + 1] == '#' || name[i + 1] == '@')) break;
    out += name[i];
  }
  return trimmed_copy(out);
}

std::vector<std::string> clean_quotes(std::string_view text, bool wwiv_header, std::string& author, ColourForm keep) {
  auto lines = text_lines(text);
  std::vector<std::string> out;
  for (std::size_t i = wwiv_header ? 2 : 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (!line.empty() && line[0] == '\x04') continue;  // a control line
    std::string clean;
    for (std::size_t k = 0; k < line.size(); ++k) {
      if (const CodeAt code = code_at(line, k, keep); code.length > 0) {  // colour the call's text keeps
        clean += without_controls_but_codes(std::string_view(line).substr(k, code.length), keep);
        k += code.length - 1;
        continue;
      }
      if (line[k] == '\x01' || line[k] == '\x03') {  // a code of another form: the lead and its character
        std::size_t next = k + 1;
        uint32_t cp = 0;
        next_utf8_char(line, next, cp);
        k = next - 1;
        continue;
      }
      if (static_cast<unsigned char>(line[k]) >= 32 || line[k] == '\t') clean += line[k];
    }
    out.push_back(std::move(clean));
  }
  if (wwiv_header && !lines.empty()) author = plain_name(without_controls(lines[0]));
  return out;
}

std::string quote_prefix(std::string_view author) {
  // The first letter of the first word and of the last one; only letters and digits count,
  // so nothing the BBS's file holds can reach the caller as a control byte.
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  std::vector<char> firsts;
  bool in_word = false;
  for (const char c : plain_name(author)) {
    if (c == ' ') in_word = false;
    else if (!in_word) in_word = true, firsts.push_back(c);
  }
  std::string initials;
  if (!firsts.empty() && letter(firsts.front())) initials += upper_char(firsts.front());
  if (firsts.size() > 1 && letter(firsts.back())) initials += upper_char(firsts.back());
  return " " + initials + "> ";
}


namespace {
// A cut at `at` moved back to the start of a colour code of the call's form it would split.
std::size_t whole_codes(std::string_view text, std::size_t at) {
  const ColourForm form = text_codes();
  for (std::size_t back = 1; back <= 2 && back <= at; ++back)
    if (code_at(text, at - back, form).length > back) return at - back;
  return at;
}
}  // namespace

std::string prefixed_quote(const std::vector<std::string>& lines, const std::string& prefix) {
  std::string out;
  for (const std::string& paragraph : lines) {
    // A line quoted before keeps its marks behind this quote's on every piece: " AB> CD> ".
    std::string_view rest = paragraph;
    std::string marks = prefix;
    if (const std::size_t nested = wrapping_marks_length(rest, MAX_LINE_TEXT - text_columns(prefix))) {
      const std::string_view inner = rest.substr(0, nested);
      marks += inner.substr(inner.find_first_not_of(' '));  // the prefix's own space stands before them
      rest.remove_prefix(nested);
    }
    const std::size_t used = text_columns(marks);
    const std::size_t room = MAX_LINE_TEXT > used + 20 ? MAX_LINE_TEXT - used : 60;
    // A piece's bytes leave room for its marks: the line they make is a line's bytes at most.
    const std::size_t byte_room = MAX_LINE_BYTES - std::min(marks.size(), MAX_LINE_BYTES - 8);
    do {
      std::string_view piece = rest;
      // The first character beyond the room (never inside one, nor between a letter and its
      // marks, nor inside a colour code).
      const std::size_t bytes = whole_codes(rest, prefix_within_bytes(rest, byte_room));
      const std::size_t limit = prefix_within_columns(rest.substr(0, bytes), room);
      if (limit < rest.size()) {
        const std::size_t space = rest.rfind(' ', limit);
        piece = rest.substr(0, space == std::string_view::npos || space == 0 ? limit : space);
      }
      out += marks;
      out += piece;
      out += "\r\n";
      rest.remove_prefix(piece.size());
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    } while (!rest.empty());
  }
  return out;
}


std::string quote_of_file(std::string_view bytes, bool wwiv_header, const std::string& prefix, ColourForm keep) {
  // Every character of the text being answered is kept, whatever the message is saved in.
  std::string author;
  return prefixed_quote(clean_quotes(decoded_text(bytes), wwiv_header, author, keep), prefix);
}
