// The start-up sequence and the outer frame that turns every ending into an exit code.
#include "shell/startup.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "base/call_scoped.h"
#include "base/exit.h"
#include "base/text_ops.h"
#include "buffer/line_buffer.h"
#include "comm/cursor_report.h"
#include "comm/caller_line.h"
#include "comm/keys.h"
#include "comm/output.h"
#include "comm/status_line.h"
#include "comm/timeslice.h"
#include "comm/watchdog.h"
#include "console/ansi.h"
#include "console/screen.h"
#include "edit/input_line.h"
#include "edit/text_entry.h"
#include "files/load.h"
#include "files/drafts.h"
#include "files/save.h"
#include "platform/clock.h"
#include "platform/console_device.h"
#include "platform/console_select.h"
#include "platform/dos_fs.h"
#include "platform/local_keyboard.h"
#include "platform/signals.h"
#include "handover/door_files.h"
#include "handover/editor_info.h"
#include "handover/header.h"
#include "edit/call_undo.h"
#include "shell/full_screen_loop.h"
#include "shell/menu.h"
#include "shell/quit.h"
#include "shell/resume.h"
#include "shell/settings.h"
#include "shell/sysop.h"
#include "shell/take_line.h"

const char BANNER_PRODUCT_LINE[] = "Scrivo, the Orvel Text Editor";
const char BUILD_DATE[] = __DATE__;
const char BUILD_TIME[] = __TIME__;

// The layers below call up only through these: the SysOp's keys and the More prompt's answer.
static void install_hooks() {
  SysopActions actions;
  actions.chat = sysop_chat;
  actions.shell = shell_to_dos;
  actions.quit = [] { quit_editor(true); };
  set_sysop_actions(actions);
  set_more_prompt_reader([] { return ask_key(INPUT_YES_NO_KEY); });
  set_before_output([] { check_time_left(); });
  set_after_save(write_result_ed);
}

// A fresh call: the record and every module's state of the call in one reset, then the hooks.
// A new call begins with no lines: those of the last one are freed before the record goes.
static void free_the_calls_lines() {
  call.buffer.journal = nullptr;  // freed, not kept for undoing: the history goes with the call
  clear_buffer(call.buffer);
}
static const CallScoped lines_of_the_call{free_the_calls_lines};

void reset_program_state() {
  begin_call();
  install_hooks();
}

static void show_banner() {
  local_print("\n\x1b[0;1;37m%s\nCompiled: %s  %s\x1b[0m\n", BANNER_PRODUCT_LINE, BUILD_DATE, BUILD_TIME);
}

// -U2: the terminal tells. "é" as UTF-8 on a fresh line moves a UTF-8 terminal's cursor one
// column and a code page 437 one's two; the cursor report says which. No answer within a
// second, or no ANSI: code page 437.
// The caller may type meanwhile: every byte that is not the report is handed on as a key.
static void ask_charset() {
  if (call.settings.charset != 2) return;
  call.settings.charset = 0;
  if (call.settings.baud == 0 || !call.settings.graphics) return;
  line_write("\r\xc3\xa9\x1b[6n");
  CursorReport report;
  const int64_t deadline = clock_milliseconds() + 1000;
  while (!report.done() && clock_milliseconds() < deadline) {
    while (!report.done() && line_peek() >= 0) report.feed(line_receive());
    if (!report.done())
      line_wait(WaitFor::INPUT, static_cast<int>(std::max<int64_t>(1, deadline - clock_milliseconds())));
  }
  if (report.done() && report.column() == 2) call.settings.charset = 1;
  line_unread(report.keys());  // typed ahead of the report, or a report that never ended
  line_write("\r  \r");  // what the probe drew, blanked
}

// The form of the call's colour codes: -K, else the hand-over's BBS's; never Ctrl-A in the
// family's own form, where it marks the text.
static void settle_colour_form() {
  ColourForm form = call.settings.colour_given ? call.settings.colour_switch : call.bbs_codes;
  if (form == ColourForm::CTRL_A && call.handover == HANDOVER_FAMILY && reply_mode()) form = ColourForm::NONE;
  call.colour_form = form;
  set_text_codes(form);
}

static const char LINE_EDITOR_LINES[] = "Words will wrap at end of lines\n[Enter] on a blank line for options\n";

[[noreturn]] static void start_up(int argc, char** argv) {
  video_init(1, 0);
  install_signal_handlers(console_emergency_cleanup);
  call.input_template.clear();
  show_banner();
  clear_buffer(call.buffer);
  if (argc < 2) {
    local_print("\nMust pass filename as first argument\nScrivo -H for help\n");
    end_program(EXIT_FATAL);
  }
  // A longer name is refused, not cut: a cut name could make the editor write another file.
  if (std::strlen(argv[1]) > MESSAGE_FILE_MAX && !equals_nocase(argv[1], "-H")) {
    local_print("\nFile name too long (at most %zu characters)\n", MESSAGE_FILE_MAX);
    end_program(EXIT_FATAL);
  }
  call.settings.message_file.assign(argv[1]);
  call.settings.given_name.assign(argv[1]);
  upper_case(call.settings.message_file.data());
  parse_command_line(argc, argv);
  settle_colour_form();
  take_window(call.settings, WindowSource::SWITCHES, call.settings.width, call.settings.screen_length);
  const DoorInfo door = read_door_file();  // what the switches leave unsaid
  apply_door_settings(door);
  console_device().name_node(node_number(door));  // a console socket per node
  call.settings.end_time += clock_seconds();
  if (!call.settings.no_timeslice) detect_multitasker();
  take_line_or_end();
  await_caller_window(300);
  register_exit_cleanup();
  read_drop_file();
  check_time_left();
  ask_charset();
  clear_screen();
  redraw_status_line();
  send_color(COLOR_PROMPT);
  print_fmt("Orvel Text Editor (Scrivo) v%s\n", "1.06");
  // How the line editor is used, said where it may be: a full-screen call (which draws its own
  // screen at once) hears it only if it turns out to be the line editor after all.
  const bool line_editor_said = !(call.settings.full_screen != 0 && call.settings.graphics);
  if (line_editor_said) send_text(LINE_EDITOR_LINES);
  send_color(COLOR_TEXT);
  // Today's packages write MSGINF or EDITOR.INF where the family writes its header file.
  const bool family_header = reply_mode() && file_exists(header_file_name(call.settings.message_file.view()));
  if (!family_header && read_editor_info()) {
    settle_colour_form();
    redraw_status_line();
    send_text(call.quote_source.empty() ? "\nNo Quotes available\n" : "\nQuotes in buffer\n");
  } else if (!reply_mode()) {
    if (!file_exists(call.settings.message_file.view()))
      print_fmt("\n%s is a new file.\n", call.settings.message_file.c_str());
    else
      load_file(false);
  } else {
    read_header_file(header_file_name(call.settings.message_file.view()), redraw_status_line);
    if (call.header.recipient.empty()) call.header.recipient.assign(call.header.from.view());
    send_text(file_exists(call.settings.message_file.view()) ? "\nQuotes in buffer\n" : "\nNo Quotes available\n");
  }
  if (apply_door_name(door)) redraw_status_line();  // the name the files above left unsaid
  offer_draft(clock_seconds());
  call.entry_started = true;  // from here on an unsaved ending keeps a draft
  undo_settle(call_undo, call.buffer);  // undo goes back to here, the call's start
  if (full_screen_chosen()) {
    dos_remove("0");
    run_full_screen();
  }
  if (!line_editor_said) {
    send_color(COLOR_PROMPT);
    send_text(LINE_EDITOR_LINES);
    send_color(COLOR_TEXT);
  }
  text_entry(static_cast<uint16_t>(line_count(call.buffer) + 1));
  dos_remove("0");
  run_command_loop();
}

// Anything else thrown (out of memory, a library's error) ends the call as a fatal error would,
// through the same clean-up, instead of aborting with the line and the terminal left raw.
static int unexpected_ending(const char* what) {
  try {
    local_print("\nScrivo failed: %s\n", what);
  } catch (...) {
  }
  return EXIT_FATAL;
}

// Saving the reply at the time limit talks to the caller, who may hang up meanwhile.
static int ending_at_time_limit() {
  try {
    return time_limit_exit_code();
  } catch (const ProgramExit& e) {
    return e.code;
  } catch (const std::exception& e) {
    return unexpected_ending(e.what());
  }
}

static void keep_draft_safely() {
  try {
    keep_draft(clock_seconds());
  } catch (...) {
  }
}

int scrivo_main(int argc, char** argv) {
  reset_program_state();
  int code = EXIT_OK;
  try {
    start_up(argc, argv);
  } catch (const ProgramExit& e) {
    code = e.code;
    if (e.time_up) code = ending_at_time_limit();
  } catch (const std::exception& e) {
    code = unexpected_ending(e.what());
  } catch (...) {
    code = unexpected_ending("unknown error");
  }
  // Every end without a save keeps the caller's text for the next call (a line lost, the
  // node reclaimed, the idle or time limit, the SysOp's keys, an error), but the caller's own
  // quit.
  if (call.entry_started && !call.text_saved && !call.caller_quit) keep_draft_safely();
  // The clean-up may itself end the program (a carrier lost while draining): its code wins.
  if (exit_cleanup_registered()) {
    try {
      exit_cleanup();
    } catch (const ProgramExit& e) {
      code = e.code;
    } catch (const std::exception& e) {
      code = unexpected_ending(e.what());
    } catch (...) {
      code = unexpected_ending("unknown error");
    }
  }
  reset_line();  // the line's settings back and our own descriptors closed
  console_finish();
  return code;
}
