// The text model on any characters (wide ones, emoji and their joiners, combining marks,
// characters code page 437 lacks, controls): typed as text entry takes them, word-wrapped at
// a width of 32..80; loaded as a file; drawn on the local screen. No line holds more columns
// than the width allows or more bytes than a line may, none holds a partial character, the
// wrap loses nothing, and a wide character on the screen always has both its halves.
#include <cstdint>
#include <string>

#include "base/utf8.h"
#include "buffer/line_buffer.h"
#include "console/ansi.h"
#include "console/screen.h"
#include "edit/line_editor.h"
#include "edit/text_entry.h"
#include "files/load.h"
#include "fuzz_check.h"
#include "text/colour_codes.h"
#include "platform/console_device.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "text/columns.h"

static ScratchDir* dir;

static bool whole_characters(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    if (!next_utf8_char(text, i, cp)) return false;
  }
  return true;
}

static void check_line(std::string_view line, std::size_t columns) {
  FUZZ_CHECK(whole_characters(line));
  FUZZ_CHECK(text_columns(line) <= columns);
  FUZZ_CHECK(line.size() <= MAX_LINE_BYTES);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!dir) dir = new ScratchDir;
  if (size < 2) return 0;
  static const uint32_t CHARS[] = {0x4E2D, 0x65E5, 0x1F600, 0x1F468, 0x200D, 0x0301, 0x0308, 0xFE0F, 0x20AC,
                                   0x2014, 0x00E9, 0xFF21, 0x1F1E9, 0x1F1EA, 0xAC00, 0x1100, 0x1161, 0x2588,
                                   0x0085, 0x00A0, ' ', ' '};
  std::u32string keys;
  for (size_t i = 1; i < size; ++i)
    keys.push_back(data[i] < 0x80 ? data[i] : CHARS[data[i] % (sizeof CHARS / sizeof CHARS[0])]);
  Rig rig;
  const int width = 32 + data[0] % 49;
  call.settings.width = static_cast<uint8_t>(width);

  // Text entry: each line as the editor takes it, wrapped as a full line is. A line holds at
  // most w - 7 columns behind its "NNN: " (w - 6 where a wide character took the last two),
  // so it always fits the screen.
  LineEditorOptions typing;
  typing.max_len = static_cast<uint8_t>(width - 7);
  typing.mode = INPUT_TEXT;
  typing.auto_return = true;
  typing.codes = static_cast<ColourForm>((data[0] / 49) % 4);  // colour codes in the text, of no column
  set_text_codes(typing.codes);
  std::string carry;
  std::string file;
  for (size_t k = 0; k < keys.size();) {
    std::string echo;
    LineEditor editor(typing, carry, echo);
    carry.clear();
    LineEditor::Outcome outcome = LineEditor::ACTED;
    while (k < keys.size() && outcome != LineEditor::FULL && outcome != LineEditor::ENTER)
      outcome = editor.key(keys[k++], echo);
    std::string line = editor.line();
    check_line(line, static_cast<std::size_t>(width - 6));
    if (outcome == LineEditor::FULL && line.back() != ' ') {
      const std::string before = line;
      wrap_line(line, carry, width);
      check_line(line, static_cast<std::size_t>(width - 6));
      check_line(carry, static_cast<std::size_t>(width - 6));
      // Nothing lost: the line, the spaces it broke at, and what moved on.
      const std::string kept = line == " " && before[0] != ' ' ? "" : line;
      FUZZ_CHECK(before.compare(0, kept.size(), kept) == 0);
      FUZZ_CHECK(before.size() >= kept.size() + carry.size());
      FUZZ_CHECK(before.compare(before.size() - carry.size(), carry.size(), carry) == 0);
      const std::string between = before.substr(kept.size(), before.size() - kept.size() - carry.size());
      FUZZ_CHECK(between.find_first_not_of(' ') == std::string::npos);
    }
    file += line + "\r\n";
  }

  // The same characters as a file: every line within 80 columns, whole characters only.
  std::string text;
  for (const char32_t c : keys) append_utf8(text, c);
  dir->write("N.TXT", text);
  call.settings.message_file.assign("N.TXT");
  load_file(false);
  for (const LineNode* p = call.buffer.head; p; p = p->next) check_line(p->text, MAX_LINE_TEXT);
  clear_buffer(call.buffer);

  // On the local screen: a wide character keeps both halves, whatever was written over it.
  std::string shown;
  set_console_device(make_capture_console(&shown));
  reset_screen();
  reset_console_state();
  video_init(1, 0);
  ansi_write(text);
  ansi_write(file);
  for (int r = 0; r < screen.screen_rows; ++r)
    for (int c = 0; c < screen.screen_cols; ++c) {
      const uint32_t ch = cell_at(c, r).ch;
      if (ch == CELL_WIDE_TAIL)
        FUZZ_CHECK(c > 0 && cell_at(c - 1, r).ch != CELL_WIDE_TAIL && char_columns(cell_at(c - 1, r).ch) == 2);
      else if (ch >= 0x1100 && char_columns(ch) == 2)
        FUZZ_CHECK(c + 1 < screen.screen_cols && cell_at(c + 1, r).ch == CELL_WIDE_TAIL);
    }
  set_console_device(make_null_console());
  return 0;
}
