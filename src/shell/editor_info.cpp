// MSGINF, EDITOR.INF, QUOTES.TXT and RESULT.ED.
#include "shell/editor_info.h"

#include "base/call.h"
#include "base/text_ops.h"
#include "platform/dos_fs.h"
#include "console/cp437.h"
#include "files/quote_text.h"
#include "platform/safe_file.h"
#include "shell/header.h"

namespace {

constexpr std::size_t INFO_FILE_MAX = 64 * 1024;     // an info file is a few lines


// An index past the last line gives an empty string, so the parsers below can ask for fixed
// positions in a file that stops short.
std::string line_or_empty(const std::vector<std::string>& lines, std::size_t i) {
  return i < lines.size() ? trimmed_copy(lines[i]) : std::string();
}


}  // namespace

EditorInfo parse_msginf(std::string_view text) {
  const auto lines = text_lines(text);
  // The eighth line alone turns UTF-8 on; a file with seven lines or fewer reads as empty there
  // and leaves it off.
  return EditorInfo{line_or_empty(lines, 0), line_or_empty(lines, 1), line_or_empty(lines, 2),
                    equals_nocase(line_or_empty(lines, 7), "UTF-8")};
}

EditorInfo parse_editor_inf(std::string_view text) {
  const auto lines = text_lines(text);
  // Nine lines or more select this layout, whose second line is not taken, so the addressee stays
  // empty. With eight or fewer the second line is used.
  if (lines.size() >= 9) return EditorInfo{line_or_empty(lines, 3), "", line_or_empty(lines, 0)};  // WWIV
  return EditorInfo{line_or_empty(lines, 3), line_or_empty(lines, 1), line_or_empty(lines, 0)};
}

// MSGINF wins when both files exist. With neither, false comes back before call, settings or
// header is touched.
bool read_editor_info() {
  EditorInfo info;
  const std::string msginf = companion_file("MSGINF");
  const std::string editor_inf = companion_file("EDITOR.INF");
  if (file_exists(msginf)) {
    info = parse_msginf(read_file_text(msginf, INFO_FILE_MAX));
    call.handover = HANDOVER_MSGINF;
  } else if (file_exists(editor_inf)) {
    info = parse_editor_inf(read_file_text(editor_inf, INFO_FILE_MAX));
    call.handover = HANDOVER_EDITOR_INF;
  } else {
    return false;
  }
  if (info.utf8) {  // the BBS takes UTF-8 back, and its caller speaks it unless -U says else
    call.file_utf8 = true;
    if (!settings.was_given('U')) settings.charset = 1;
    for (std::string* field : {&info.from, &info.to, &info.subject}) *field = utf8_to_cp437(*field);
  }
  // Runs after the conversion above, so the filter works on the code page 437 bytes that are kept.
  for (std::string* field : {&info.from, &info.to, &info.subject}) *field = without_controls(*field);
  // Only the placeholder name gives way, and only to a sender that is not empty.
  if (equals_nocase(settings.user_name.c_str(), UNKNOWN_CALLER) && !info.from.empty())
    settings.user_name.assign(plain_name(info.from));
  header.to.assign(info.to);
  header.subject.assign(info.subject);
  std::string author = plain_name(info.to);
  const std::string quotes = companion_file("QUOTES.TXT");
  const auto message = find_file(settings.given_name.view());
  if (file_exists(quotes)) call.quote_source = quotes;
  else if (message && message->size > 0) call.quote_source = std::string(settings.given_name.view());
  if (!call.quote_source.empty()) {
    std::string named;
    // The cleaned text is dropped here: only the name found in the quotes is wanted, and it
    // replaces the addressee as the source of the quote prefix.
    clean_quotes(read_file_text(call.quote_source, 4096), named);
    if (!named.empty()) author = named;
  }
  call.quote_prefix = quote_prefix(author);
  return true;
}

bool write_result_ed() {
  SafeFile file;
  if (!file.open(message_folder() + "result.ed")) return false;
  file.write("0\n");
  const std::string subject = without_controls(header.subject.view());  // one line, nothing but text
  // The header holds code page 437, so the subject is turned back into UTF-8 when MSGINF asked for
  // it.
  file.write(call.file_utf8 ? cp437_to_utf8(subject) : subject);
  file.write("\nScrivo 1.06\n");
  return file.commit();
}

