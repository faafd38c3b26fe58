// Picking the cursor report out of the caller's bytes.
#include "comm/cursor_report.h"

#include <cstdlib>

void CursorReport::give_up() {
  keys_ += report_;
  report_.clear();
}

void CursorReport::feed(uint8_t byte) {
  if (done()) return;
  if (report_.empty()) {
    if (byte == 0x1B) report_ += static_cast<char>(byte);
    else keys_ += static_cast<char>(byte);
    return;
  }
  if (report_.size() == 1) {  // after ESC
    if (byte == '[') {
      report_ += '[';
      return;
    }
    give_up();
    feed(byte);  // an ESC of its own may begin the report
    return;
  }
  if (byte == 'R') {
    const std::size_t semi = report_.find(';');
    if (semi != std::string::npos && semi + 1 < report_.size()) column_ = std::atoi(report_.c_str() + semi + 1);
    if (semi != std::string::npos && semi > 2) row_ = std::atoi(report_.c_str() + 2);
    report_.clear();
    done_ = true;
    return;
  }
  if ((byte >= '0' && byte <= '9') || byte == ';') {
    report_ += static_cast<char>(byte);
    if (report_.size() >= CURSOR_REPORT_MAX) {  // never ends: the terminal says nothing useful
      give_up();
      cut_ = true;
    }
    return;
  }
  give_up();  // not a report after all: the caller's keys
  feed(byte);
}
