// Output for the caller and the local screen: every text for the caller goes through
// send_text, which checks the time limit, sends it through the driver, mirrors it on the
// local screen and counts it for "More?" paging. local_print reaches the local screen alone,
// for what the caller must not or cannot see.
#pragma once

#include <cstdint>
#include <string>

#include "base/call.h"
#include "text/colour_codes.h"

// paging_mode (the call record's): PAGING_OFF (each text resets lines_sent), PAGING_LINES (each
// text counts a line), PAGING_TIME_CHECK (neither counts nor resets).

// 1 when this call raised the More prompt and the caller answered N; otherwise 0.
uint8_t send_text(const char* text);

// The caller's colours (sent only with -G1, through send_color).
constexpr const char* COLOR_PROMPT = "\x1b[0;1;37m";       // bright white: prompts
constexpr const char* COLOR_LINE_NUMBER = "\x1b[0;2;32m";  // dim green: line numbers
constexpr const char* COLOR_TEXT = "\x1b[0;1;32m";         // bright green: message text
constexpr const char* COLOR_LIMIT = "\x1b[0;1;31m";        // bright red: limits and "(Inserting)"
constexpr const char* COLOR_MENU = "\x1b[0;1;36m";         // cyan: the menu
constexpr const char* COLOR_LOADING = "\x1b[0;1;35m";      // magenta: reformat and loading
constexpr const char* COLOR_VIEWING = "\x1b[0;1;33m";      // yellow: file viewing
// How the More prompt reads its one-key answer (the line input, installed by the top layer:
// output does not call up into the editing layer).
void set_more_prompt_reader(char (*reader)());
// What runs before every text sent: the top layer installs the time watchdog, which may warn
// or log the caller off from there.
void set_before_output(void (*check)());
uint8_t print_fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The colour sequence, only when graphics is on.
uint8_t send_color(const char* sequence);
// The colour sequence for a text that is put together before it is sent (nothing without -G1).
void append_color(std::string& text, const char* sequence);
// A line's number as the listings show it, "%03u: ", put together without the formatter:
// it goes out once a line.
void append_line_number(std::string& text, unsigned number);
// A line of the message as the caller is shown it: its colour codes as their colours (left
// out without graphics), then the text's colour again; paint is the colour it begins in.
std::string shown_line(std::string_view text, Paint paint = {});
void clear_screen();
// Formats (cut to 512 characters) and passes the text to the local screen only.
void local_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

