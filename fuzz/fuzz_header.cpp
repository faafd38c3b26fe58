// The header file and drop file readers on any bytes: every field stays within its capacity
// and NUL-terminated, and the name is never empty.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "shell/header.h"
#include "shell/settings.h"
#include "support/scratch_dir.h"

static ScratchDir* dir;

template <std::size_t N>
static void check(const TextField<N>& f) {
  FUZZ_CHECK(std::memchr(f.chars, '\0', N + 1) != nullptr);
  FUZZ_CHECK(f.size() <= N);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!dir) dir = new ScratchDir;
  reset_settings();
  reset_header();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  dir->write("MSGTMP.HDR", bytes);
  unlink("ONLINE.ORV");
  unlink("USERINFO.ORV");
  dir->write((size & 1) ? "ONLINE.ORV" : "USERINFO.ORV", bytes);
  read_drop_file();
  FUZZ_CHECK(!settings.user_name.empty());
  read_header_file("MSGTMP.HDR", nullptr);
  check(settings.user_name);
  check(header.from);
  check(header.to);
  check(header.date);
  check(header.subject);
  check(header.recipient);
  return 0;
}
