#include "support/session.h"

#include "console/ansi.h"
#include "console/screen.h"
#include "platform/console_device.h"
#include "shell/startup.h"

void fresh_program(std::string* local) {
  set_console_device(make_capture_console(local));
  reset_program_state();
}

int run_scrivo(const std::vector<std::string>& args) {
  std::vector<std::string> owned;
  owned.push_back("scrivo");
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  return scrivo_main(static_cast<int>(owned.size()), argv.data());
}

std::string screen_row(int r) {
  std::string row;
  for (int c = 0; c < screen.screen_cols; ++c) row += static_cast<char>(cell_at(c, r).ch);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}
