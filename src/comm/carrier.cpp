// The carrier watchdog.
#include "comm/carrier.h"

#include "base/call.h"
#include "base/exit.h"
#include "comm/caller_line.h"
#include "console/ansi.h"
#include "platform/dos_fs.h"

// Turns a lost caller into the end of the call: polling and draining both lead to carrier_lost,
// which cleans up and exits.
void remove_msgtmp_files() {
  if (!message_for_bbs()) return;
  dos_remove(call.settings.message_file.view());
  if (family_form()) dos_remove(header_file_name(call.settings.message_file.view()));
}

void carrier_lost() {
  line_lower_dtr();
  // Local screen only: send_text could re-enter here through check_carrier.
  ansi_write("\n\x1b[KLost carrier...");
  remove_msgtmp_files();
  end_program(EXIT_DROPPED);
}

bool check_carrier() {
  LineStatus status = line_status();
  // Baud 0 reports no carrier, so it must be excluded before that counts as a loss.
  if (call.settings.baud == 0 || status.carrier) return status.input_waiting;
  status = line_status();  // one reading without carrier is not a loss
  if (status.carrier) return status.input_waiting;
  carrier_lost();
}

void drain_line() {
  if (!line_drain()) carrier_lost();
}
