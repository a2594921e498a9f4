#include "banner.h"

#include "messages.h"
#include "platform.h"

void print_banner() {
  write_text(TextStream::standard_error, msg_banner);
}

// The usage text is not dump text: it goes through the buffered text stream,
// which gives each "\n" the host's line end, one write per line.
void print_usage() {
  static const char* const lines[] = {
      msg_usage_1, msg_usage_2, msg_usage_3,  msg_usage_4,  msg_usage_5,  msg_usage_6,  msg_usage_7,
      msg_usage_8, msg_usage_9, msg_usage_10, msg_usage_11, msg_usage_12, msg_usage_13,
  };
  for (const char* line : lines) write_text(TextStream::standard_output, line);
}
