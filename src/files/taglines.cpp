// The tagline file, its lines, a choice among them, and where the chosen one goes.
#include "files/taglines.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "base/call.h"
#include "base/text_ops.h"
#include "buffer/line_buffer.h"
#include "platform/dos_fs.h"
#include "platform/safe_file.h"
#include "text/columns.h"
#include "text/cp437.h"
#include "text/case_fold.h"

// Finds the tagline file, turns its text into a list of lines, picks from that list and puts the
// chosen line into the message. The picking functions deal in 0-based positions in the list
// taglines_of returns, so the same list has to be kept between picking and use. Only the last step
// changes anything: it writes either the BBS's file or the text buffer, never both.
std::string tagline_file(std::string& why) {
  // An empty variable counts as unset and the search goes on; a named file that is missing does
  // not fall back to it.
  if (const char* named = std::getenv("SCRIVO_TAGLINES"); named && *named) {
    if (equals_nocase(named, "none")) return "";
    if (file_exists(named)) return named;
    why = std::string("SCRIVO_TAGLINES names ") + named + ", which is not there";
    return "";
  }
  return find_here_or_on_path(TAGLINE_FILE_NAME);
}

std::vector<std::string> taglines_of(std::string_view typed, std::size_t max_columns) {
  std::vector<std::string> lines;
  std::size_t read = 0;
  // Skipped empty lines count towards the limit too, since continue still runs ++read.
  for (std::size_t start = 0; start < typed.size() && read < TAGLINES_READ_MAX; ++read) {
    std::size_t end = typed.find('\n', start);
    if (end == std::string_view::npos) end = typed.size();
    std::string line(typed.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    trim_right(line);
    // On a line of nothing but spaces the search gives npos, and the erase empties it.
    line.erase(0, line.find_first_not_of(' '));
    if (line.empty()) continue;
    // Bytes are cut first, leaving room for the lead put in front later, then columns.
    line.resize(prefix_within_columns(line.substr(0, prefix_within_bytes(line, MAX_LINE_BYTES - 8)), max_columns));
    trim_right(line);
    lines.push_back(std::move(line));
  }
  return lines;
}

bool taglines_disabled() {
  // The folder and name are joined as they are, so info_folder must bring its own separator.
  return call.handover != HANDOVER_FAMILY && find_file(call.info_folder + "DISABLE.TAG").has_value();
}

std::size_t random_tagline(std::size_t count, uint64_t seed) {
  // Keeps the modulo below from dividing by zero; the 0 is then no valid position.
  if (count == 0) return 0;
  // SplitMix64: one step from the seed is spread well over any count.
  uint64_t z = seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::size_t>((z ^ (z >> 31)) % count);
}

std::vector<std::size_t> taglines_with(const std::vector<std::string>& lines, std::string_view word) {
  std::vector<std::size_t> found;
  const std::string wanted = folded_case(word);
  // An empty word would be found in every line.
  if (wanted.empty()) return found;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (folded_case(lines[i]).find(wanted) != std::string::npos) found.push_back(i);
  return found;
}

bool put_tagline(const std::string& tagline) {
  const std::string line = TAGLINE_LEAD + tagline;
  if (!call.tagline_file.empty()) {
    // Synchronet reads it in code page 437 and adds its lines after the signature.
    SafeFile file;
    if (!file.open(call.tagline_file)) return false;
    file.write("\r\n");
    file.write(call.file_utf8 ? line : utf8_to_cp437(line));
    file.write("\r\n");
    return file.commit();
  }
  LineNode* empty = new_line_node();
  LineNode* tag = new_line_node();
  // Everything that can fail comes before the linking, so a refusal leaves the text unchanged.
  // With max_lines 100, a text of 98 lines passes and one of 99 does not.
  if (!empty || !tag || line_count(call.buffer) + 2 > call.settings.max_lines) {
    free_line_node(empty);
    free_line_node(tag);
    return false;
  }
  empty->line_end.assign(HARD_END);
  tag->text = line.substr(0, line_fit(line));
  tag->line_end.assign(HARD_END);
  link_block_before(call.buffer, empty, empty, nullptr);
  link_block_before(call.buffer, tag, tag, nullptr);
  line_count(call.buffer);
  return true;
}
