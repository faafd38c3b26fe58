// The call record: everything one call of the editor keeps, in one place, so that a fresh
// call (a test's, or the program's) is one assignment. The devices (the link, the console,
// the clock, the signal flags) are services of the platform layer and live there. The record
// is `call`, named at every use (call.settings, call.header, call.buffer, ...); the cores
// below the shell are handed what they work on instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/colour_form.h"
#include "base/line_list.h"
#include "base/text_field.h"
#include "base/utf8.h"

constexpr std::size_t MESSAGE_FILE_MAX = 132;
constexpr std::size_t USER_NAME_MAX = 35;
constexpr std::size_t INPUT_TEMPLATE_MAX = 256;
constexpr std::size_t LINK_ADDRESS_MAX = 255;
constexpr const char* MSGTMP_PREFIX = "MSGTMP";
// The name of a caller whom neither the BBS nor its files named.
constexpr const char* UNKNOWN_CALLER = "Unknown User";

// The per-call settings, filled from the command line at start-up.
struct SessionSettings {
  TextField<MESSAGE_FILE_MAX> message_file;  // always upper-cased
  // The message file's name as the BBS gave it: a file that does not exist yet is created
  // under exactly this name (BBS packages look for the name they passed, often in lower case).
  TextField<MESSAGE_FILE_MAX> given_name;
  bool restricted = true;
  uint8_t graphics = 0;
  uint8_t screen_length = 24;
  uint8_t width = 80;
  uint8_t comm_port = 0;
  int32_t node = 0;  // -N: the BBS's node number (0: not given)
  // The link named on the command line (-Cfd:N, -Cstdio, -Ctcp:HOST:PORT, ...), in place of
  // SCRIVO_COM<n>; empty when -C gave a port number or nothing.
  TextField<LINK_ADDRESS_MAX> link;
  uint16_t baud = 0;  // 0: a local call
  bool no_timeslice = false;
  // Until start-up finishes, the time limit in seconds; then the absolute end of the call.
  // 64-bit so that the clock and a large -T cannot overflow.
  int64_t end_time = 1800;
  uint8_t video_method = 0;
  uint16_t max_lines = 65535;
  // -U: the caller's charset: 0 CP437, 1 UTF-8, 2 ask the terminal (then 0 or 1).
  uint8_t charset = 0;
  // -F: 0 the line editor, 1 the full screen for a caller with ANSI, 2 ask the caller.
  uint8_t full_screen = 0;
  // -K: the colour codes' form, whatever the hand-over says (given: the switch was there).
  bool colour_given = false;
  ColourForm colour_switch = ColourForm::NONE;
  // -E1: the commands beyond the Parts' menu (K, Z, U) shown on it as a third line.
  bool show_more_commands = false;
  // -D: the spelling dictionary's name (en_US); empty: SCRIVO_DICT, else en_US.
  TextField<32> dictionary;
  TextField<USER_NAME_MAX> user_name = TextField<USER_NAME_MAX>::of(UNKNOWN_CALLER);
  // The caller's window as last told (0: not told), whatever -W and -L say: the full screen's
  // size, while the text keeps its lines of the call's width.
  uint8_t window_cols = 0;
  uint8_t window_rows = 0;
  // The switches given on the command line, by letter: what they set, a drop file never does.
  uint32_t given = 0;
  bool was_given(char letter) const { return letter >= 'A' && letter <= 'Z' && (given >> (letter - 'A')) & 1u; }
};

// Where a size of the caller's window came from.
enum class WindowSource : uint8_t {
  SWITCHES,       // -W and -L, once the command line is read
  DROP_FILE,      // the BBS's drop file (its screen length)
  CLIENT,         // the telnet client's report (NAWS)
  LINE_TERMINAL,  // the caller's line is a terminal (a pty): its own size
  CURSOR_REPORT,  // the terminal's answer to where the cursor went after a move to the far corner
};
// The one rule for the caller's window, whatever told it (cols or rows of 0 or less: not
// told): the switches stand, their width outside 32..80 made 80; any other source is taken
// only where -W or -L said nothing, its width held to 32..80 and its length to 255 rows. The
// window itself (window_cols, window_rows) is the last one a report told (the client, the
// line's terminal, the cursor report; not a switch or a drop file, which are settings), held
// to 20..255 columns and 8..255 rows: a caller who resizes gets a screen of the new size.
void take_window(SessionSettings& settings, WindowSource source, int cols, int rows);

// The reply's header: the fields of the message being answered.
struct MessageHeader {
  TextField<35> from;
  TextField<35> to;
  TextField<19> date;
  TextField<71> subject;
  TextField<35> recipient;
};

// A line of text with how it ended: a word wrap (soft) or a paragraph's end.
struct TextLine {
  TextLine(std::string text_ = {}, bool soft_ = false) : text(std::move(text_)), soft(soft_) {}
  std::string text;  // UTF-8
  bool soft = false;
};

// How the BBS handed the message over: the family's own files (MSGTMP, MSGTMP.HDR, the 8Dh
// form), or an editor-info file of today's packages (MSGINF, EDITOR.INF) with CR LF text and
// RESULT.ED.
enum Handover : uint8_t { HANDOVER_FAMILY = 0, HANDOVER_MSGINF = 1, HANDOVER_EDITOR_INF = 2 };

// What paging does with each text sent: nothing, count it for the More prompt, or nothing
// while the time check itself is sending.
enum PagingMode : uint8_t { PAGING_OFF = 0, PAGING_LINES = 1, PAGING_TIME_CHECK = 2 };

struct Call {
  SessionSettings settings;
  MessageHeader header;
  LineBuffer buffer;  // its nodes are freed (clear_buffer, a call-scoped reset of the shell) before the record is reset

  // Output and paging.
  uint8_t paging_mode = PAGING_OFF;
  uint16_t lines_sent = 0;

  // The prompt: the pre-fill of the next one, when the caller last did something, and
  // whether a SysOp chat or shell has just interrupted it.
  std::string input_template;  // UTF-8; the line editor takes at most INPUT_TEMPLATE_MAX characters
  int64_t last_activity = 0;
  bool input_interrupted = false;

  // The watchdogs.
  bool checking_time = false;  // inside check_time_left: what it sends does not check again
  uint16_t time_warned = 0;
  int64_t last_status_refresh = 0;

  // Key input: chat on or off; the caller's last byte was a CR (an LF right after is dropped);
  // the full-screen editor's keys (its own codes for cursor keys, ESC alone a key).
  bool full_screen_keys = false;
  bool caller_window_known = false;  // the caller's client has reported its window (NAWS)
  bool chat_active = false;
  bool after_cr = false;
  // A UTF-8 caller's character being put together across reads.
  Utf8Decoder utf8_keys;
  // A character with no close code page 437 form was saved as "?" into a code page 437
  // file; the caller is told once, at the save.
  bool characters_lost = false;
  bool told_characters_lost = false;
  // The message file is UTF-8 (the BBS said so, or it was when loaded): saved as UTF-8. A
  // file was loaded: it keeps the charset it had.
  bool file_utf8 = false;
  bool file_loaded = false;

  // Loading: the quote is being read; the file whose load stopped at the line limit.
  bool quoting = false;
  std::string cut_file;

  // Time slices given while waiting (a count for the tests and benchmarks).
  uint64_t time_slices = 0;

  // The exit clean-up runs once start-up has registered it.
  bool cleanup_registered = false;

  // Drafts: text entry has begun (an unsaved ending keeps a draft); the text was saved; the
  // caller chose to quit (nothing is kept). A resumed draft's lines beyond the line limit,
  // kept for the next message. The line being typed, when the call ended in the middle of
  // it, and the number it was to have (0: none was being typed).
  bool entry_started = false;
  bool text_saved = false;
  bool draft_resumed = false;  // the full screen starts at the draft's end, where the line editor goes on
  bool caller_quit = false;
  std::vector<TextLine> draft_overflow;
  std::string unfinished_line;
  uint16_t typing_at = 0;

  // An editor-info hand-over: how, the file the quote comes from, and its lines' prefix.
  uint8_t handover = HANDOVER_FAMILY;
  // The folder of the info file read (result.ed goes there), and whether the quote begins
  // with WWIV's two header lines.
  std::string quote_source;
  std::string quote_prefix;
  std::string info_folder;
  std::string tagline_file;  // where the BBS takes the tagline (Synchronet's editor.tag), if it names one
  bool quote_wwiv_header = false;

  // Colour codes: the form the hand-over's BBS stores them in (the quote's), and the form the
  // call's text is in (-K, else the BBS's).
  ColourForm bbs_codes = ColourForm::NONE;
  ColourForm colour_form = ColourForm::NONE;
};

extern Call call;


// The last component of a path (either separator).
std::string_view base_name(std::string_view path);
// What comes before it, with its separator ("" for a bare name).
std::string_view folder_part(std::string_view path);
// The call writes a reply when the message file's own name begins with MSGTMP (any case).
bool reply_mode();
// The message file goes back to the BBS after the call (a reply, or any editor-info
// hand-over): it is removed when the call is abandoned, saved at the time limit.
bool message_for_bbs();
// The family's own form: 8Dh soft breaks and the NEWTO/NEWSUBJ header update.
bool family_form();
// The name to write the message file under: the BBS's own spelling while it is the file the
// call was started on, else the name the user gave.
std::string save_name();
// The message file name, "." unless it ends in one, and "HDR".
std::string header_file_name(std::string_view message_file);
