#include "message_out.h"

#include <cstring>

#include "exit_codes.h"
#include "messages.h"

void print_message(const char* text) {
  write_text(TextStream::standard_error, text);
}

// The texts are short and ours, so the pieces fit a small buffer; a text
// without "%s" is written whole.
void print_message_with(const char* text, const char* argument) {
  const char* mark = std::strstr(text, "%s");
  if (mark == nullptr) {
    print_message(text);
    return;
  }
  char before[256];
  std::size_t length = static_cast<std::size_t>(mark - text);
  if (length >= sizeof before) length = sizeof before - 1;
  std::memcpy(before, text, length);
  before[length] = '\0';
  print_message(before);
  write_path(TextStream::standard_error, argument);
  print_message(mark + 2);
}

void fail_with(const char* text, int exit_code) {
  print_message(text);
  exit_process(exit_code);
}

void fail_with_path(const char* text, const char* path, int exit_code) {
  print_message_with(text, path);
  exit_process(exit_code);
}

// Output that silently went missing would look complete, so a refused write
// ends the run and says so; a reader that went away is the ordinary end of a
// pipe, and the run ends without a word.
void fail_after_refused_write() {
  if (output_reader_gone()) exit_process(exit_write_failed);
  fail_with(msg_write_failed, exit_write_failed);
}
