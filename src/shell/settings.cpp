// Command-line switches: defaults, the parser and the help text.
#include "shell/settings.h"

#include <cstring>

#include "base/exit.h"
#include "base/text_ops.h"
#include "comm/output.h"
#include "platform/link_address.h"


const char HELP_TEXT[] =
    "\nCommand Line Arguments:\n\nFirst argument always filename\n"
    "-S<#> Secure mode (default 0, not secure)\n"
    "-G<#> Graphics (default 0, none)\n"
    "-L<#> Length (default 24)\n"
    "-W<#> Width (default 80)\n"
    "-C<#> Commport (default 0 (COM1))\n"
    "-B<#> Baudrate (default 0 (local))\n"
    "-M    No multitasker timeslicing\n"
    "-T<#> Time (default 30 mins)\n"
    "-V<#> Videomethod (0 = direct, 1 = bios)\n"
    "-Z<#> Maximum#lines (default 65535)\n"
    "-H    This Help\n";

void reset_settings() { call.settings = SessionSettings{}; }


[[noreturn]] static void show_help_and_exit() {
  local_print("%s", HELP_TEXT);
  end_program(EXIT_OK);
}

// -T<n>s: the BBS passes the time left in seconds.
static bool in_seconds(const char* value) {
  const std::size_t n = std::strlen(value);
  return n > 0 && (value[n - 1] == 's' || value[n - 1] == 'S');
}

// -U: 0, 1 or 2, or a name as Synchronet's %> gives it ("utf-8", "cp437", "us-ascii"):
// UTF-8, or else code page 437; "auto" asks the terminal.
static uint8_t charset_named(const char* value, uint8_t number) {
  if (equals_nocase(value, "utf-8") || equals_nocase(value, "utf8")) return 1;
  if (equals_nocase(value, "auto")) return 2;
  return number <= 2 ? number : 0;
}

// Applies one switch; false when the letter is not a switch.
static bool apply_switch(const SwitchArg& sw) {
  const int32_t number = atol32(sw.value);
  const auto low8 = static_cast<uint8_t>(number);
  const auto low16 = static_cast<uint16_t>(number);
  switch (sw.letter) {
    case 'S': call.settings.restricted = (low16 == 0); return true;
    case 'G': call.settings.graphics = low8; return true;
    case 'L': call.settings.screen_length = low8; return true;
    case 'W': call.settings.width = low8; return true;
    case 'C':  // a port number, as ever, or the link's own address
      if (is_port_number(sw.value)) call.settings.comm_port = low8;
      else call.settings.link.assign(sw.value);
      return true;
    case 'B': call.settings.baud = low16; return true;
    case 'M': call.settings.no_timeslice = true; return true;
    case 'T':  // minutes (or seconds, -T<n>s) in the 32-bit arithmetic of the time limit
      call.settings.end_time = in_seconds(sw.value) ? number : static_cast<int32_t>(static_cast<uint32_t>(number) * 60u);
      return true;
    case 'V': call.settings.video_method = low8; return true;
    case 'N': call.settings.node = number > 0 && number <= 99999 ? number : 0; return true;
    case 'Z': call.settings.max_lines = low16 ? low16 : 65535; return true;
    case 'F': call.settings.full_screen = low8 <= 2 ? low8 : 0; return true;
    case 'D': call.settings.dictionary.assign(sw.value); return true;
    case 'E': call.settings.show_more_commands = low8 == 1; return true;
    case 'U': call.settings.charset = charset_named(sw.value, low8); return true;
    case 'K':  // an unknown form is no switch of ours: the text stays plain
      call.settings.colour_given = colour_form_named(sw.value, call.settings.colour_switch);
      return true;
    case 'H': show_help_and_exit();
    default: return false;
  }
}

int parse_command_line(int argc, char** argv) {
  if (argc >= 2 && equals_nocase(argv[1], "-H")) show_help_and_exit();
  if (argc < 2) return 0;
  for (int i = 2; i < argc; ++i) {
    SwitchArg sw{};
    if (!split_switch(argv[i], sw)) {
      local_print("\n\aInvalid switch `%s' -- use '-' prefix\n", argv[i]);
      continue;
    }
    if (!apply_switch(sw)) local_print("\nUnknown switch `%s'\n", argv[i]);
    else if (sw.letter >= 'A' && sw.letter <= 'Z') call.settings.given |= 1u << (sw.letter - 'A');
  }
  return 1;
}
