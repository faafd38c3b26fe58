// The editing keys as the line editor takes them: control codes, which the SysOp's extended
// keys and the caller's cursor sequences are turned into.
#pragma once

#include <cstdint>

enum EditKey : uint8_t {
  KEY_BACKSPACE = 8,       // also the Left arrow
  KEY_TAB = 9,
  KEY_ENTER = 13,
  KEY_ERASE_LINE = 20,     // Ctrl-T: the whole line (Home, Up)
  KEY_TEMPLATE_BACK = 21,  // Ctrl-U: the template character before the cursor (Del)
  KEY_TEMPLATE_SPACE = 22, // Ctrl-V: a space into the template at the cursor (Ins)
  KEY_TEMPLATE_WORD = 23,  // Ctrl-W: the template's next word (Ctrl-Right)
  KEY_TEMPLATE_CHAR = 24,  // Ctrl-X: one template character (Right)
  KEY_TEMPLATE_REST = 25,  // Ctrl-Y: the rest of the template (End, Down)
  KEY_ERASE_WORD = 26,     // Ctrl-Z: the last word (Ctrl-Left)
  KEY_DELETE = 127,
};

// The full-screen editor's own keys: beyond Unicode, so that no character is ever one. In
// full-screen mode (call.full_screen_keys) the caller's and the SysOp's cursor keys arrive
// as these, each its own, and a lone ESC arrives as 27.
enum FullScreenKey : uint32_t {
  FS_UP = 0x110000, FS_DOWN, FS_LEFT, FS_RIGHT, FS_HOME, FS_END, FS_PAGE_UP, FS_PAGE_DOWN,
  FS_TEXT_START, FS_TEXT_END, FS_INSERT, FS_DELETE, FS_HELP,
  FS_PASTE,  // a bracketed paste arrived whole: take_paste() gives its characters
};

// Scan codes of the SysOp's Alt keys with an action.
enum : uint8_t { SCAN_ALT_H = 0x23, SCAN_ALT_J = 0x24, SCAN_ALT_X = 0x2D, SCAN_ALT_C = 0x2E };
