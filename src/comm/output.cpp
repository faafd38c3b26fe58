// send_text and its front ends, the More prompt and clearing both screens.
#include "comm/output.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/call.h"
#include "base/text_ops.h"
#include "comm/caller_line.h"
#include "base/utf8.h"
#include "text/columns.h"
#include "text/cp437.h"
#include "comm/carrier.h"
#include "console/ansi.h"


// To the caller: LF, and a CR not followed by LF, go out as CR LF. The text goes to the
// driver as a block, offered again while the driver's buffer is full; the carrier check
// between tries ends a dead line, and the wait keeps the retry from spinning.
static void transmit_block(std::string_view rest) {
  while (!rest.empty()) {
    rest.remove_prefix(line_write(rest));
    if (rest.empty()) return;
    check_carrier();
    line_wait(WaitFor::OUTPUT, 1000);
  }
}

// The text is UTF-8: a UTF-8 caller gets it as it is (a C1 control, which a terminal could
// take for a command, as "?"); a code page 437 caller gets each character in its code page
// form, or the closest one.
static void transmit_text(std::string_view text) {
  const bool utf8 = call.settings.charset == 1;
  bool encoded = utf8;  // what is left is in the caller's charset
  std::string cp437;
  // What goes to the line, gathered and sent as one block (a line's number, its colours and
  // its text are one text to the caller too); the buffer is kept for the next text.
  static std::string spare;
  std::string out = std::move(spare);
  out.clear();
  std::string_view rest = text;
  std::size_t start = 0;  // what is not copied yet goes as one piece, up to a byte that needs more
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const auto b = static_cast<uint8_t>(rest[i]);
    if (encoded && b >= 0x20 && b != 0xC2) {  // in the caller's charset: all but the controls as they are
      i += utf8_plain_run(rest.substr(i)) - 1;
      continue;
    }
    if (b >= 0x20 && b < 0x7F) {  // a run of printable ASCII at once
      i += printable_ascii_run(rest.substr(i)) - 1;
      continue;
    }
    if (b == 0x7F) continue;
    if (b >= 0x80 && !encoded) {  // the rest in code page 437, from the first character beyond ASCII
      if (i > start && static_cast<uint8_t>(rest[i - 1]) >= 0x20) --i;  // with the letter a mark is on
      out.append(rest.substr(start, i - start));
      cp437 = utf8_to_cp437(rest.substr(i));
      rest = cp437;
      start = 0;
      i = static_cast<std::size_t>(-1);
      encoded = true;
      continue;
    }
    if (b == '\n' || (b == '\r' && (i + 1 == rest.size() || rest[i + 1] != '\n'))) {
      out.append(rest.substr(start, i - start));
      out.append("\r\n");
      start = i + 1;
    } else if (utf8 && i + 1 < rest.size() && is_c1_pair(b, static_cast<uint8_t>(rest[i + 1]))) {
      out.append(rest.substr(start, i - start));
      out.push_back('?');
      start = ++i + 1;
    }
  }
  out.append(rest.substr(start));
  transmit_block(out);
  spare = std::move(out);
}

namespace {
char (*read_more_answer)() = nullptr;
void (*before_output)() = nullptr;
}

void set_more_prompt_reader(char (*reader)()) { read_more_answer = reader; }
void set_before_output(void (*check)()) { before_output = check; }

static uint8_t more_prompt() {
  call.paging_mode = PAGING_OFF;
  send_text("More? (Y-n) ");
  drain_line();
  line_purge_input();
  const char answer = read_more_answer ? read_more_answer() : '\0';
  send_text("\b\b\b\b\b\b\b\b\b\b\b\b           \b\b\b\b\b\b\b\b\b\b\b");
  if (answer == 'N') {
    send_text("\n");
    return 1;
  }
  call.paging_mode = PAGING_LINES;
  return 0;
}

uint8_t send_text(const char* text) {
  if (before_output) before_output();  // the time watchdog: a warning or the log-off comes first
  if (!text || !*text) return 0;
  const std::string_view whole(text);
  // Printable ASCII, as every echo of typing is, needs nothing below done to it.
  const bool plain = printable_ascii_run(whole) == whole.size();
  if (!plain && (whole.find('\x0c') != whole.npos || whole.find("\x1b[2J") != whole.npos)) call.lines_sent = 0;
  if (call.settings.baud != 0) plain ? transmit_block(whole) : transmit_text(whole);
  std::string_view local = whole;
  std::string without_bells;
  if (!plain && whole.find('\a') != whole.npos) {  // the local screen never beeps for the caller's output
    for (const char c : whole)
      if (c != '\a') without_bells += c;
    local = without_bells;
  }
  ansi_write(local);
  if (call.settings.baud < 4800 && local.size() >= 2) drain_line();
  switch (call.paging_mode) {
    case PAGING_OFF: call.lines_sent = 0; return 0;
    case PAGING_LINES:
      ++call.lines_sent;
      if (call.lines_sent >= static_cast<uint16_t>(call.settings.screen_length - 1)) return more_prompt();
      return 0;
    default: return 0;
  }
}

uint8_t print_fmt(const char* format, ...) {
  char text[318];  // each call its own buffer: a warning sent from inside leaves this one intact
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n >= static_cast<int>(sizeof text)) {  // a long path: the whole of it, not a cut
    std::string longer(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(longer.data(), longer.size(), format, again);
    va_end(again);
    return send_text(longer.c_str());
  }
  va_end(again);
  return send_text(text);
}

uint8_t send_color(const char* sequence) { return call.settings.graphics ? send_text(sequence) : 0; }

void append_color(std::string& text, const char* sequence) {
  if (call.settings.graphics) text += sequence;
}

void append_line_number(std::string& text, unsigned number) {
  char digits[16] = {'0', '0', '0'};  // at least three digits, then ": "
  char* const begin = digits + 3;
  const auto [end, ec] = std::to_chars(begin, digits + sizeof digits - 2, number);
  const std::size_t n = static_cast<std::size_t>(end - begin);
  char* const first = n >= 3 ? begin : begin - (3 - n);
  end[0] = ':';
  end[1] = ' ';
  text.append(first, static_cast<std::size_t>(end + 2 - first));
}

std::string shown_line(std::string_view text, Paint paint) {
  const ColourForm form = call.colour_form;
  const bool colour = call.settings.graphics != 0;
  std::string out;
  if (colour && !(paint == Paint{})) out += paint_sgr(paint, COLOR_TEXT);
  if (!may_hold_codes(text, form)) {
    append_with_control_glyphs(out, text);  // a loaded line's controls shown harmless
  } else {
    out += shown_text(text, form, colour, paint, COLOR_TEXT);
  }
  if (colour && !(paint == Paint{})) out += COLOR_TEXT;
  return out;
}

void clear_screen() {
  call.lines_sent = 0;
  if (call.settings.baud != 0) {
    transmit_text(call.settings.graphics ? "\x1b[0m\x1b[2J" : "\x0c");
  }
  ansi_write("\x1b[0m\x1b[2J");
  call.lines_sent = 0;
}

void local_print(const char* format, ...) {
  char text[513];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ansi_write(text);
}
