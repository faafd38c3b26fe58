// MSGINF, EDITOR.INF, QUOTES.TXT and RESULT.ED.
#include "handover/editor_info.h"

#include <sys/stat.h>

#include <cstdint>

#include "base/call.h"
#include "base/text_ops.h"
#include "text/cp437.h"
#include "handover/header.h"
#include "handover/quote_text.h"
#include "platform/door_log.h"
#include "platform/dos_fs.h"
#include "platform/safe_file.h"

namespace {

constexpr std::size_t INFO_FILE_MAX = 64 * 1024;     // an info file is a few lines


std::string line_or_empty(const std::vector<std::string>& lines, std::size_t i) {
  return i < lines.size() ? trimmed_copy(lines[i]) : std::string();
}


}  // namespace

EditorInfo parse_msginf(std::string_view text) {
  const auto lines = text_lines(text);
  return EditorInfo{line_or_empty(lines, 0), line_or_empty(lines, 1), line_or_empty(lines, 2),
                    equals_nocase(line_or_empty(lines, 7), "UTF-8"), line_or_empty(lines, 6)};
}

EditorInfo parse_editor_inf(std::string_view text) {
  const auto lines = text_lines(text);
  if (lines.size() >= 9) return EditorInfo{line_or_empty(lines, 3), "", line_or_empty(lines, 0), false, ""};  // WWIV
  return EditorInfo{line_or_empty(lines, 3), line_or_empty(lines, 1), line_or_empty(lines, 0), false, ""};
}

namespace {

int64_t modified_at(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
}

// Which info file belongs to this call. Neither package removes the other kind's file after
// a call, so a stale one is often there too: the message file's name says which kind the
// BBS wrote (MSGTMP with MSGINF, INPUT.MSG with EDITOR.INF); any other name takes the newer.
// Empty when there is none.
std::string info_file_of_this_call(Handover& kind) {
  const std::string_view message = base_name(call.settings.given_name.view());
  const std::string msginf = companion_file("MSGINF");
  const std::string editor_inf = companion_file("EDITOR.INF");
  const bool have_msginf = file_exists(msginf), have_editor_inf = file_exists(editor_inf);
  bool take_msginf;
  if (starts_with_nocase(message, MSGTMP_PREFIX)) {
    take_msginf = true;
  } else if (equals_nocase(message, "INPUT.MSG")) {
    take_msginf = false;
  } else {
    if (!have_msginf && !have_editor_inf) return "";
    take_msginf = have_msginf && (!have_editor_inf || modified_at(msginf) >= modified_at(editor_inf));
    if (have_msginf && have_editor_inf)
      door_log("both MSGINF and EDITOR.INF are there; the newer, " + (take_msginf ? msginf : editor_inf) + ", was read");
  }
  if (take_msginf ? !have_msginf : !have_editor_inf) return "";
  kind = take_msginf ? HANDOVER_MSGINF : HANDOVER_EDITOR_INF;
  return take_msginf ? msginf : editor_inf;
}

// Whether a path has a ".." among its parts.
bool climbs_out(std::string_view path) {
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// A field in the file's charset: UTF-8 where it is well-formed UTF-8 (a BBS that says UTF-8
// still writes a code page 437 caller's subject in code page 437), else code page 437.
std::string field_text(const std::string& field) { return without_controls(decoded_text(field)); }

}  // namespace

bool read_editor_info() {
  Handover kind = HANDOVER_FAMILY;
  const std::string info_file = info_file_of_this_call(kind);
  if (info_file.empty()) return false;
  const std::string text = read_file_text(info_file, INFO_FILE_MAX);
  const auto info_lines = text_lines(text);
  EditorInfo info = kind == HANDOVER_MSGINF ? parse_msginf(text) : parse_editor_inf(text);
  call.handover = kind;
  call.info_folder = std::string(folder_part(info_file));
  // WWIV writes MSGINF with message number 0 and six lines, and EDITOR.INF with nine.
  const bool wwiv = kind == HANDOVER_MSGINF ? info_lines.size() == 6 && line_or_empty(info_lines, 3) == "0"
                                            : info_lines.size() >= 9;
  // MSGINF's charset line says how the BBS stores the message, not what the caller's terminal
  // speaks: it decides the saved file's charset only.
  if (info.utf8) call.file_utf8 = true;
  call.bbs_codes = wwiv ? ColourForm::HEART : ColourForm::CTRL_A;  // each package's own colour codes
  // The file Synchronet appends a tagline from: taken only by that name (it is written to).
  // It is replaced in its own folder, never written through a link; a name that climbs out of
  // its folder ("..") is no file the BBS made there.
  if (!wwiv && equals_nocase(base_name(info.tag_file), "editor.tag")) {
    if (climbs_out(info.tag_file)) door_log("MSGINF's tagline file " + info.tag_file + " leads outside its folder: not written");
    else call.tagline_file = info.tag_file;
  }
  for (std::string* field : {&info.from, &info.to, &info.subject}) *field = field_text(*field);
  if (equals_nocase(call.settings.user_name.c_str(), UNKNOWN_CALLER) && !info.from.empty())
    call.settings.user_name.assign(plain_name(info.from));
  call.header.to.assign(info.to);
  call.header.subject.assign(info.subject);
  std::string author = plain_name(info.to);
  // The text being answered: QUOTES.TXT, else the pre-filled message file. WWIV's QuickBBS
  // style pre-fills MSGTMP with the text already cleaned of its header: that comes first.
  const std::string quotes = companion_file("QUOTES.TXT");
  const auto message = find_file(call.settings.given_name.view());
  const bool prefilled = message && message->size > 0;
  if (wwiv && kind == HANDOVER_MSGINF && prefilled) {
    call.quote_source = std::string(call.settings.given_name.view());
  } else if (file_exists(quotes)) {
    call.quote_source = quotes;
    call.quote_wwiv_header = wwiv;  // WWIV's quotes.txt begins with the author and the date
  } else if (prefilled) {
    call.quote_source = std::string(call.settings.given_name.view());
  }
  if (!call.quote_source.empty()) {
    std::string named;
    clean_quotes(read_file_text(call.quote_source, 4096), call.quote_wwiv_header, named);
    if (!named.empty()) author = named;
    // WWIV's EDITOR.INF names no recipient: a reply goes to the one who wrote what it quotes.
    if (info.to.empty() && !named.empty()) call.header.to.assign(field_text(named));
  }
  // Nobody in particular: a message to All, or one the caller is answering himself.
  if (equals_nocase(author, "All") || equals_nocase(author, call.settings.user_name.view()) ||
      equals_nocase(author, plain_name(info.from)))
    author.clear();
  call.quote_prefix = quote_prefix(author);
  return true;
}

bool write_result_ed() {
  SafeFile file;
  // Beside the info file that was read: there the package looks (Synchronet's node folder,
  // not the temp folder its INPUT.MSG is in).
  if (!file.open(call.info_folder + "result.ed")) return false;
  file.write("0\n");
  const std::string subject = without_controls(call.header.subject.view());  // one line, nothing but text
  file.write(call.file_utf8 ? subject : utf8_to_cp437(subject));
  file.write("\nScrivo 1.06\n");
  return file.commit();
}

