// The terminal's answer to "where is the cursor" (ESC [ 6 n), picked out of the caller's
// bytes one at a time: "ESC [ row ; column R". Whatever else arrives around it is the
// caller's typing, and is kept to be handed on as keys; a report that runs past
// CURSOR_REPORT_MAX bytes is no report, and its bytes are keys too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t CURSOR_REPORT_MAX = 32;

class CursorReport {
 public:
  void feed(uint8_t byte);
  // The report has ended (with R), or was cut off: nothing more is to be fed.
  bool done() const { return done_ || cut_; }
  // The column and the row it gave; 0 when it gave none.
  int column() const { return column_; }
  int row() const { return row_; }
  // The bytes that were not the report, in the order they came (with a report cut short).
  std::string keys() const { return keys_ + report_; }

 private:
  void give_up();  // what looked like a report is keys

  std::string keys_;
  std::string report_;  // a report being read
  bool done_ = false;
  bool cut_ = false;
  int column_ = 0;
  int row_ = 0;
};
