// save_message and the header update.
#include "files/save.h"

#include <cstring>
#include <string>

#include "base/call.h"
#include "buffer/line_buffer.h"
#include "text/columns.h"
#include "text/cp437.h"
#include "files/drafts.h"
#include "comm/output.h"
#include "platform/dos_fs.h"
#include "platform/safe_file.h"

static bool bbs_form() { return family_form(); }

static void report_failure(const std::string& name, int error) {
  print_fmt("\nCannot save %s: %s. The text is still here.\n", name.c_str(), std::strerror(error));
}

static bool write_header_update() {
  const std::string name = header_file_name(save_name());
  SafeFile file;
  bool ok = file.open(name);
  if (ok) {
    // The family's files are code page 437.
    if (!call.header.recipient.empty()) file.write("NEWTO " + utf8_to_cp437(call.header.recipient.view()) + "\r\n");
    if (!call.header.subject.empty()) file.write("NEWSUBJ " + utf8_to_cp437(call.header.subject.view()) + "\r\n");
    ok = file.commit();
  }
  if (!ok) report_failure(name, file.error());
  return ok;
}

namespace {
bool (*saved_hook)() = nullptr;
}

void set_after_save(bool (*hook)()) { saved_hook = hook; }

uint16_t save_message(uint16_t first, uint16_t last) {
  if (call.settings.message_file.empty()) return 0;
  if (!call.buffer.head) {
    send_text("\nNo text to save.\n");
    return 1;
  }
  SafeFile file;
  if (!file.open(save_name())) {
    print_fmt("\nCannot open file %s\n", call.settings.message_file.c_str());
    return 1;
  }
  send_text("\nSaving ");
  if (!call.settings.restricted) send_text(call.settings.message_file.c_str());
  send_text("...\n");
  const bool bbs = bbs_form();
  // One charset a file: UTF-8 where the BBS said so or the file was, and for a new plain file
  // a UTF-8 caller writes in an open call; code page 437 everywhere else (a loaded code page
  // 437 file stays code page 437), each character in its closest form there.
  const bool utf8 = !bbs && (call.file_utf8 || (call.settings.charset == 1 && !message_for_bbs() && !call.file_loaded));
  LineNode* p = line_at(call.buffer, first);
  for (uint32_t n = first; p && n <= last; p = p->next, ++n) {
    if (utf8 || is_ascii(p->text)) file.write(p->text);
    else file.write(utf8_to_cp437(p->text, &call.characters_lost));
    file.write(bbs ? p->line_end.view() : "\r\n");
  }
  if (!file.commit()) {  // the old file is left as it was
    report_failure(std::string(call.settings.message_file.view()), file.error());
    return 1;
  }
  if (call.characters_lost && !call.told_characters_lost) {
    call.told_characters_lost = true;
    send_text("\nSome characters were saved as ?\n");
  }
  if (bbs && !write_header_update()) return 1;
  if (call.handover != HANDOVER_FAMILY && saved_hook && !saved_hook()) return 1;
  if (first == 1 && last >= line_count(call.buffer)) {  // the whole text is safe: its draft has done its work
    call.text_saved = true;
    forget_draft();
  }
  return 0;
}
