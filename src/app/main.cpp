#include "entry.h"
#include "exit_codes.h"
#include "message_out.h"
#include "messages.h"
#include "platform.h"

#ifdef _WIN32
// Windows hands the command line over in UTF-16, so that every name the
// file system holds reaches the program as it is spelled.
int wmain(int argc, wchar_t** wide_argv) {
  start_process();
  char** argv = arguments_from_utf16(argc, wide_argv);
  if (argv == nullptr) fail_with(msg_no_memory, exit_no_memory);
  exit_process(hexorium_main(argc - 1, argv + 1));
}
#else
int main(int argc, char** argv) {
  start_process();
  exit_process(hexorium_main(argc - 1, argv + 1));
}
#endif
