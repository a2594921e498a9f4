#include "banner.h"

#include "exit_codes.h"
#include "message_out.h"
#include "messages.h"
#include "platform.h"

namespace {

const char* const usage_lines[] = {
    msg_usage_1, msg_usage_2, msg_usage_3,  msg_usage_4,  msg_usage_5,  msg_usage_6,  msg_usage_7,
    msg_usage_8, msg_usage_9, msg_usage_10, msg_usage_11, msg_usage_12, msg_usage_13,
};

// Asked for by name, this text is the run's whole output: a write of it that
// is refused ends the run as refused dump text does.
void write_asked_for(const char* text) {
  if (!write_text(TextStream::standard_output, text)) fail_after_refused_write();
}

}  // namespace

void print_banner() {
  write_text(TextStream::standard_error, msg_banner);
}

// The usage text is not dump text: it goes through the buffered text stream,
// which gives each "\n" the host's line end, one write per line.
void print_usage() {
  for (const char* line : usage_lines) write_text(TextStream::standard_output, line);
}

void show_help() {
  for (const char* line : usage_lines) write_asked_for(line);
  write_asked_for(msg_long_options);
  exit_process(exit_normal);
}

void show_version() {
  write_asked_for(msg_version);
  exit_process(exit_normal);
}
