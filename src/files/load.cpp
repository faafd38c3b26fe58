// load_file and quote_message: lines of at most 80 characters, ended by CR, LF or CR LF, by
// the soft carriage return 0x8D in an MSGTMP file, or by the end of the file; longer lines
// are broken between words.
#include "files/load.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/call.h"
#include "base/text_ops.h"
#include "base/utf8.h"
#include "buffer/line_buffer.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "text/colour_codes.h"
#include "text/columns.h"
#include "text/cp437.h"
#include "handover/quote_text.h"
#include "platform/dos_fs.h"
#include "platform/dos_stream.h"

constexpr std::size_t QUOTE_FILE_MAX = 1024 * 1024;  // the text being answered
constexpr std::size_t UTF8_LOAD_MAX = 8 * 1024 * 1024;  // 65535 lines of 80 characters, in UTF-8

bool load_was_cut(std::string_view name) { return !call.cut_file.empty() && name == call.cut_file; }

namespace {

// The lines of a file: CR, LF and CR LF each end one (and 0x8D a soft one in the BBS form);
// a line longer than a buffer line is broken between words, the pieces joined by soft ends,
// so nothing is added and no word is cut unless it alone is longer than a line.
class LineReader {
 public:
  // utf8: the file's bytes are UTF-8; otherwise code page 437, decoded a line at a time.
  LineReader(DosStream& file, bool bbs_form, bool utf8) : file_(file), bbs_form_(bbs_form), utf8_(utf8) {}

  // The next line into node; false when the file has ended.
  bool next(LineNode& node) {
    if (pos_ >= line_.size() && !read_physical_line()) return false;
    next_piece(node);
    return true;
  }

 private:
  // A line's text ends at a NUL, as a text field's does.
  void next_piece(LineNode& node) {
    cut_piece(node);
    if (const std::size_t nul = node.text.find('\0'); nul != std::string::npos) node.text.resize(nul);
  }

  void cut_piece(LineNode& node) {
    const std::string_view rest = std::string_view(line_).substr(pos_);
    // What a buffer line holds: 80 columns, never more bytes than a line may have.
    const std::size_t fits = line_fit(rest);
    if (fits >= rest.size()) {
      node.text.assign(rest);
      node.line_end.assign(line_end_);
      pos_ = line_.size();
      return;
    }
    const std::size_t space = line_.rfind(' ', pos_ + fits);
    if (space != std::string::npos && space > pos_) {
      node.text.assign(line_, pos_, space - pos_);
      pos_ = space + 1;
      node.line_end.assign(bbs_form_ ? SOFT_END : HARD_END);  // the soft end stands for the space
    } else {  // one word longer than a line: it has to be cut
      node.text.assign(rest.substr(0, fits));
      pos_ += fits;
      node.line_end.assign(bbs_form_ ? "\x8d" : HARD_END);
    }
    trim_right(node.text);
  }

  int byte() {
    if (pushed_ >= 0) return std::exchange(pushed_, -1);
    return file_.get_byte();
  }

  bool read_physical_line() {
    const bool read = read_bytes_of_line();
    if (read && !is_ascii(line_)) {
      if (!utf8_) line_ = cp437_to_utf8(line_);
      else drop_unsafe_beyond_ascii(line_);  // no C1 control or open override from a UTF-8 file
    }
    return read;
  }

  bool read_bytes_of_line() {
    line_.clear();
    pos_ = 0;
    line_end_ = HARD_END;
    int b = byte();
    if (b < 0 || b == 0x1A) return false;
    for (; b >= 0 && b != 0x1A; b = byte()) {
      if (b == '\r') {
        if ((b = byte()) != '\n') pushed_ = b;  // CR LF is one line end
        return true;
      }
      if (b == '\n') return true;
      if (bbs_form_ && b == 0x8D) {
        line_end_ = (!line_.empty() && line_.back() == ' ') ? "\x8d" : SOFT_END;
        return true;
      }
      line_ += static_cast<char>(b);
    }
    pushed_ = b;  // the end of the file (or Ctrl-Z) comes again at the next call
    return true;
  }

  DosStream& file_;
  const bool bbs_form_;
  const bool utf8_;
  std::string line_;  // UTF-8
  std::size_t pos_ = 0;
  const char* line_end_ = HARD_END;
  int pushed_ = -1;
};

}  // namespace

// Text prepared in memory (a decoded file, a hand-over's quote) read as a file is; false when
// no memory file could be had.
static bool load_text(const std::string& text, bool append, const char* name, bool utf8 = false) {
  const int fd = memfd_create("scrivo-text", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || lseek(fd, 0, SEEK_SET) != 0) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  DosStream file;
  file.attach(fd, DosStream::BINARY);
  load_stream(file, append, name, false, utf8);
  return true;
}

// The colour codes a quote keeps: the BBS's, when the call's text is in them too (-K0 or
// another form strips them).
static ColourForm quote_codes() { return call.colour_form == call.bbs_codes ? call.colour_form : ColourForm::NONE; }

// A hand-over's quote: the text being answered, cleaned and behind its prefix, listed as any
// quote is (code page 437 text decoded first).
static void quote_handover() {
  const std::string text =
      quote_of_file(read_file_text(call.quote_source, QUOTE_FILE_MAX), call.quote_wwiv_header, call.quote_prefix, quote_codes());
  call.quoting = true;
  if (!load_text(text, true, "Quotes", true)) send_text("\nNo quotes available\n");
  call.quoting = false;
}

std::vector<std::string> quote_lines() {
  std::vector<std::string> lines;
  if (call.handover != HANDOVER_FAMILY) {
    if (call.quote_source.empty()) return lines;
    const std::string raw = read_file_text(call.quote_source, QUOTE_FILE_MAX);
    for (std::string& line : text_lines(quote_of_file(raw, call.quote_wwiv_header, call.quote_prefix, quote_codes())))
      lines.push_back(std::move(line));
    return lines;
  }
  DosStream file;
  if (!file_exists(call.settings.message_file.view()) || !file.open(call.settings.message_file.view(), DosStream::BINARY))
    return lines;
  LineReader reader(file, family_form(), false);
  LineNode node;
  while (lines.size() < call.settings.max_lines && reader.next(node))
    lines.push_back(without_controls_but_codes(node.text, call.colour_form));
  return lines;
}

bool append_text(const std::string& bytes, const char* name) {
  const bool utf8 = is_utf8_text(bytes);
  return load_text(bytes, true, name, utf8);
}

void quote_message() {
  if (call.handover != HANDOVER_FAMILY) {
    if (call.quote_source.empty()) send_text("\nNo quotes available\n");
    else quote_handover();
    return;
  }
  if (!file_exists(call.settings.message_file.view())) {
    send_text("\nNo quotes available\n");
    return;
  }
  call.quoting = true;
  load_file(true);
  call.quoting = false;
}

void load_file(bool append) {
  if (call.settings.message_file.empty()) return;
  const char* name = call.settings.message_file.c_str();
  const auto found = find_file(call.settings.message_file.view());
  if (!found) {
    print_fmt("\nCan't find %s.\n", name);
    return;
  }
  if (found->size == 0) {
    send_text("\nNull-length file.\n");
    return;
  }
  // A file that is well-formed UTF-8 (code page 437 text rarely is) is taken as it is and
  // saved as UTF-8 again; any other is code page 437 and stays so.
  // The file is read once: what fits is looked at and loaded from memory.
  if (!family_form()) {
    const std::string text = read_file_text(call.settings.message_file.view(), UTF8_LOAD_MAX);
    const bool utf8 = is_utf8_text(text);
    const bool whole = text.size() == found->size;
    if ((utf8 || whole) && load_text(text, append, name, utf8)) {
      if (!append) {
        call.file_utf8 = utf8;
        call.file_loaded = true;
      }
      return;
    }
  }
  DosStream file;
  if (!file.open(call.settings.message_file.view(), DosStream::BINARY)) {
    print_fmt("\nCannot open %s.\n", name);
    return;
  }
  if (!append) {
    call.file_utf8 = false;
    call.file_loaded = true;
  }
  load_stream(file, append, name, family_form());
}

void load_stream(DosStream& file, bool append, const char* name, bool bbs_form, bool utf8) {
  send_color(COLOR_LOADING);
  uint16_t number = 0;
  if (append && line_count(call.buffer) != 0) {
    number = line_count(call.buffer);
  } else {
    clear_buffer(call.buffer);
    append = false;
  }
  send_text(append ? "\nAppending" : "\nLoading");
  if (call.quoting) send_text(" Quotes...[Space] to halt\n");
  else print_fmt(" %s...\n", name);

  PendingNode node;
  if (!node) {
    send_text("\nOut of memory\n");
    return;
  }
  if (call.quoting) call.paging_mode = PAGING_LINES;
  LineReader reader(file, bbs_form, utf8);
  // No more lines than the line limit (at most 65535: line numbers are 16 bits).
  bool cut = false;
  while (reader.next(*node.get())) {
    if (number >= call.settings.max_lines) {
      cut = true;
      break;
    }
    node->number = static_cast<uint16_t>(number + 1);
    if (call.quoting) {  // the BBS's text: shown to the caller, and only as text
      const std::string_view text = node->text;
      if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        node->text = without_controls_but_codes(text, call.colour_form);
      node->line_end.assign(HARD_END);
      if (static_cast<int>(text_columns(node->text)) > call.settings.width - 5) ++call.lines_sent;
      std::string listed;  // one text: paging counts it as the line it is
      append_line_number(listed, node->number);
      listed += shown_line(node->text);
      listed += '\n';
      if (send_text(listed.c_str()) == 1) break;
    }
    ++number;
    LineNode* added = node.release();
    link_block_before(call.buffer, added, added, nullptr);  // at the end: consistent after every line
    node.renew();
    if (!node) {
      send_text("\nOut of memory\n");
      break;
    }
    if (call.quoting) {
      const uint32_t key = get_key();
      if (key == ' ') break;
    }
  }
  call.paging_mode = PAGING_OFF;
  if (!call.quoting) call.cut_file = cut ? name : "";
  if (cut) {
    send_color(COLOR_LIMIT);
    if (call.quoting) send_text("\nMaximum lines allowed already entered.\n");
    else print_fmt("\n%s has more lines than the limit: only the first %u are in the text.\n", name,
                   static_cast<unsigned>(number));
  }
}
