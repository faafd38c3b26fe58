// Command-line switches: defaults, the parser and the help text.
#include "shell/settings.h"

#include <cstdio>
#include <cstring>

#include "base/exit.h"
#include "base/text_ops.h"
#include "comm/output.h"
#include "platform/link_address.h"


// The short help that -H prints on the local screen; the longer text below goes to a stdio stream
// instead.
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
    "-H    This Help\n"
    "scrivo --help lists every switch\n";

// Every switch, variable and link form, a line each (scrivo --help).
const char FULL_HELP_TEXT[] =
    "Usage: scrivo FILE [switch...]      a call on the message file FILE\n"
    "       scrivo --spy SOCKET|FOLDER   watch a running call from another terminal\n"
    "       scrivo -H | --help | --version\n"
    "Switches (a letter and its value, no space, either case):\n"
    "  -S<n>     0 (default): a restricted call (no file commands); else an open one\n"
    "  -G<n>     not 0: ANSI colour and screen sequences to the caller (default 0)\n"
    "  -L<n>     the caller's screen length (default 24; 0: no More prompt)\n"
    "  -W<n>     the caller's screen width, 32 to 80 (default 80)\n"
    "  -C<n>     the port: 0 is the first, its link named by SCRIVO_COM1\n"
    "  -C<link>  the link itself, in one of the forms below\n"
    "  -B<n>     the connect speed; 0 (default): a local call, the SysOp typing\n"
    "  -M        no multitasker time slicing (accepted; waiting costs no CPU here)\n"
    "  -T<n>     minutes left (default 30); -T<n>s: seconds\n"
    "  -V<n>     local video method, 0 direct or 1 BIOS (both draw alike)\n"
    "  -Z<n>     the highest line number (default and 0: 65535)\n"
    "  -N<n>     the BBS's node number, for the console socket's name\n"
    "  -U<n>     the caller's charset: 0 or cp437, 1 or utf-8, 2 or auto (ask)\n"
    "  -F<n>     0 the line editor (default), 1 the full screen, 2 ask the caller\n"
    "  -D<lang>  the spelling dictionary (default en_US, else SCRIVO_DICT)\n"
    "  -E<n>     1: K, Z, U and W shown as a third menu line\n"
    "  -K<form>  colour codes in the text: sync, wwiv, pipe or 0 (default the BBS's)\n"
    "  -H        the switches of old, and this line\n"
    "Links (SCRIVO_COM<n>, -C):\n"
    "  /dev/...        a serial line or terminal (carrier on DCD, DTR hangs up)\n"
    "  fd:N            a descriptor the BBS left open (a socket or a terminal)\n"
    "  stdio           standard input and output\n"
    "  tcp:HOST:PORT   connect out to a port the BBS names (-C only)\n"
    "  telnet:LINK     any of these carrying telnet (NAWS, BINARY, 0xFF doubled)\n"
    "Environment:\n"
    "  SCRIVO_COM<n>   the link of port n-1 (unset: /dev/ttyS<n-1>)\n"
    "  SCRIVO_CONSOLE  the SysOp's console: terminal, stream, none, unix:PATH,\n"
    "                  unix-dir:FOLDER (for scrivo --spy) or a terminal device\n"
    "  SCRIVO_DICT     the spelling dictionary where -D says none\n"
    "  SCRIVO_DRAFTS   the drafts folder (default $XDG_STATE_HOME/scrivo/drafts)\n"
    "  SCRIVO_TAGLINES the tagline file (default Scrivo.TAG here or along PATH)\n"
    "  SBBSNNUM        Synchronet's node number, where -N and the drop file say none\n"
    "  SHELL           the SysOp's shell (default /bin/sh)\n"
    "  PATH            searched for Scrivo.HLP and Scrivo.TAG after this folder (the\n"
    "                  help file then in share/scrivo beside the program's bin)\n"
    "  TMPDIR          where an upload's private folder is made (default /tmp)\n"
    "  XDG_STATE_HOME, HOME  where the drafts folder is by default\n"
    "SCRIVO_DRAFTS and SCRIVO_TAGLINES set to none turn drafts and taglines off.\n"
    "Exit codes: 0 saved or quit, 1 aborted (restricted), 2 dropped, 3 fatal.\n"
    "The manual: man scrivo.\n";

// Writes to the stream it is given and uses none of the call's settings. fputs takes the text as
// it stands, so a percent sign added to it would need no doubling.
void print_full_help(std::FILE* out) { std::fputs(FULL_HELP_TEXT, out); }
void print_version(std::FILE* out) { std::fprintf(out, "scrivo %s\n", SCRIVO_VERSION); }

// Assigning a fresh SessionSettings puts every field back to its default at once, including the
// record of which switches were given, so nothing carries over from settings parsed before.
void reset_settings() { call.settings = SessionSettings{}; }


// Does not return: end_program throws ProgramExit, which unwinds through the parser. That is why
// case 'H' in apply_switch needs neither a break nor a return.
[[noreturn]] static void show_help_and_exit() {
  local_print("%s", HELP_TEXT);
  end_program(EXIT_OK);
}

// -T<n>s: the BBS passes the time left in seconds.
static bool in_seconds(const char* value) {
  const std::size_t n = std::strlen(value);
  // The length test comes first because a bare -T has an empty value, and n - 1 would then index
  // before its start. "90s" gives true, "90" false.
  return n > 0 && (value[n - 1] == 's' || value[n - 1] == 'S');
}

// -U: 0, 1 or 2, or a name as Synchronet's %> gives it ("utf-8", "cp437", "us-ascii"):
// UTF-8, or else code page 437; "auto" asks the terminal.
static uint8_t charset_named(const char* value, uint8_t number) {
  // The names are tried before the number, since a name carries no usable number. Other names fall
  // through to the last line, where a number above 2 also becomes 0, code page 437.
  if (equals_nocase(value, "utf-8") || equals_nocase(value, "utf8")) return 1;
  if (equals_nocase(value, "auto")) return 2;
  return number <= 2 ? number : 0;
}

// Applies one switch; false when the letter is not a switch.
static bool apply_switch(const SwitchArg& sw) {
  // The number is read for every switch, even those whose value is text, and each case uses the
  // form it needs. The narrow forms keep only the low bits: -L300 stores 300 - 256 = 44.
  const int32_t number = atol32(sw.value);
  const auto low8 = static_cast<uint8_t>(number);
  const auto low16 = static_cast<uint16_t>(number);
  switch (sw.letter) {
    // Zero is the restricted call, any other low 16 bits an open one: -S0 restricts, -S1 opens the
    // file commands.
    case 'S': call.settings.restricted = (low16 == 0); return true;
    case 'G': call.settings.graphics = low8; return true;
    case 'L': call.settings.screen_length = low8; return true;
    case 'W': call.settings.width = low8; return true;
    case 'C':  // a port number, as ever, or the link's own address
      // Only one of the two fields is written, the other keeps what it had. A port number leaves
      // link untouched, and a link leaves comm_port untouched.
      if (is_port_number(sw.value)) call.settings.comm_port = low8;
      else call.settings.link.assign(sw.value);
      return true;
    case 'B': call.settings.baud = low16; return true;
    case 'M': call.settings.no_timeslice = true; return true;
    case 'T':  // minutes (or seconds, -T<n>s) in the 32-bit arithmetic of the time limit
      // What is stored is a length in seconds, not a time of day: -T30 gives 1800 and -T90s gives
      // 90. Multiplying as unsigned makes a huge value wrap, where signed overflow would be
      // undefined.
      call.settings.end_time = in_seconds(sw.value) ? number : static_cast<int32_t>(static_cast<uint32_t>(number) * 60u);
      return true;
    case 'V': call.settings.video_method = low8; return true;
    // Uses the full number, not a narrowed form, so a node such as 300 is kept whole. Anything
    // outside 1 to 99999 becomes 0, the same as no node given.
    case 'N': call.settings.node = number > 0 && number <= 99999 ? number : 0; return true;
    // Zero stands for the highest limit, and the test is made after narrowing: -Z0 and -Z65536
    // both give 65535, while -Z70000 gives 4464.
    case 'Z': call.settings.max_lines = low16 ? low16 : 65535; return true;
    // A value above 2 selects the line editor, just as 0 does.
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

// Returns 0 when there is no argument at all, else 1. The first argument is the file name and is
// not stored here; it is only compared with -H. Switches are applied from left to right, so a
// repeated one overrides the earlier.
int parse_command_line(int argc, char** argv) {
  if (argc >= 2 && equals_nocase(argv[1], "-H")) show_help_and_exit();
  if (argc < 2) return 0;
  for (int i = 2; i < argc; ++i) {
    SwitchArg sw{};
    if (!split_switch(argv[i], sw)) {
      // A bad argument is reported on the local screen and skipped; the rest are still applied and
      // the result stays 1.
      local_print("\n\aInvalid switch `%s' -- use '-' prefix\n", argv[i]);
      continue;
    }
    if (!apply_switch(sw)) local_print("\nUnknown switch `%s'\n", argv[i]);
    else if (sw.letter >= 'A' && sw.letter <= 'Z') call.settings.given |= 1u << (sw.letter - 'A');
  }
  return 1;
}
