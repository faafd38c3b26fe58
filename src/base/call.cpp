// The call record and the two questions every layer asks of it.
#include "base/call.h"

#include "base/text_ops.h"

Call call;

bool reply_mode() { return starts_with_nocase(settings.message_file.view(), MSGTMP_PREFIX); }

std::string header_file_name(std::string_view message_file) {
  std::string name(message_file);
  if (name.empty() || name.back() != '.') name += '.';
  return name + "HDR";
}
