// Key input: the one place keys enter the program. A waiting local key wins; the SysOp's
// extended keys become editing codes or actions; the caller's ANSI cursor sequences become
// the same editing codes, and nothing the caller sends can reach a SysOp action.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/call.h"


// What the SysOp's chat, shell and forced-quit keys do: the program's top layer installs
// them, key input only calls them (none installed: the key does nothing).
struct SysopActions {
  void (*chat)() = nullptr;
  void (*shell)() = nullptr;
  void (*quit)() = nullptr;
};
void set_sysop_actions(const SysopActions& actions);

// One key, or 0 when none is waiting: a character (its code point, whatever the caller's
// charset) or an editing code.
uint32_t get_key();
// What the caller has already sent, for a prompt to take a run of plain characters from at
// once, as get_key would give them one by one; empty when something else must be looked at
// first (a SysOp's key, the BBS wanting the node back, a character half decoded). get_key
// gives a byte that is not plain ASCII as it would anyway. take_typed_run(n) takes the first
// n bytes.
std::string_view typed_run();
void take_typed_run(std::size_t n);
// The character beyond ASCII at the start of what typed_run gave, when the whole of it has
// arrived (a UTF-8 caller's sequence, a code page 437 caller's byte), with its length in
// bytes; 0 where get_key has to look at the next byte itself. Taken with take_typed_run.
uint32_t typed_character(std::string_view arrived, std::size_t& length);
// The local extended key with this scan code: an editing code (a full-screen key in
// full-screen mode), CR, or 0 (an action or an unknown key).
uint32_t handle_sysop_key(uint8_t scan);
// After an ESC from the caller: the whole CSI or SS3 sequence is read; the editing code of a
// cursor or editing key, or 0 (the sequence is dropped). In full-screen mode an ESC with
// nothing after it is the key 27.
uint32_t read_arrow_sequence();
// A bracketed paste arrives whole, wherever it comes, as the one key FS_PASTE: it is text,
// never keys. The full screen takes all of it (take_paste); a prompt takes it as its text up
// to its first line end, a message's line the paste's lines one by one (paste_left, then
// paste_taken(n, goes_on): whether the next line of the message takes up the rest); anything
// else drops it (drop_paste, or the next paste or prompt does).
std::u32string take_paste();
std::u32string_view paste_left();
void paste_taken(std::size_t n, bool goes_on);
bool paste_goes_on();
void drop_paste();
// The full-screen call asks the caller's terminal to bracket pastes, and stops asking at its end.
void ask_for_bracketed_paste(bool on);
// The editing code of "ESC [ params final" (ss3: "ESC O final"), or 0 for any other key; in
// full-screen mode the full screen's own key (FS_UP and the rest).
uint32_t caller_sequence_code(bool ss3, std::string_view params, uint8_t final);
constexpr int CALLER_SEQUENCE_MAX = 64;  // bytes after "ESC [" before a sequence is given up
// A UTF-8 caller's byte: 0 while a character is being put together (or for a malformed byte,
// dropped), else the character's code point. The state lives in the call record, so a
// character split across reads is joined.
uint32_t utf8_key(uint8_t byte);
// The window the caller's telnet client reported, for what the switches left unsaid: the
// width the text wraps at (32 to 80: the text keeps its 80-column lines) and the screen
// length. Taken between lines, never in the middle of one.
void take_caller_window();
// At start-up on a telnet link: the client's window report, awaited at most max_ms (it
// answers the greeting within a round trip), so that the first line already fits.
void await_caller_window(int max_ms);
// Whether a byte from the caller has already arrived (without waiting or taking it).
bool typed_ahead();
// Drops whatever the caller has sent and the program has not read: it was sent before the
// question it would answer was shown.
void discard_typed_ahead();

// The figure the PgDn memory report and the statistics give: bytes free for new lines.
uint32_t bytes_free();

