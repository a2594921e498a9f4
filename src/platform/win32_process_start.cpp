// The start of a Windows process: the command line in UTF-8, the program's
// own wild cards, and the three standard descriptors.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "platform.h"
#include "win32_handles.h"
#include "win32_paths.h"

// The C runtime of mingw-w64 would expand wild cards in the arguments before
// main; the program's own file search does that, with its own rules (only
// ordinary files match, the order is the search's), so it is switched off.
extern "C" {
int _dowildcard = 0;
}

char** arguments_from_utf16(int count, wchar_t** args) {
  if (count < 0) count = 0;
  std::size_t text_room = 0;
  for (int i = 0; i < count; ++i) text_room += std::wcslen(args[i]) * 3 + 1;
  std::size_t pointers = (static_cast<std::size_t>(count) + 1) * sizeof(char*);
  auto* block = static_cast<char*>(std::malloc(pointers + text_room));
  if (block == nullptr) return nullptr;
  auto** converted = reinterpret_cast<char**>(block);
  char* text = block + pointers;
  for (int i = 0; i < count; ++i) {
    converted[i] = text;
    text += utf8_of_utf16(args[i], std::wcslen(args[i]), text);
    *text++ = '\0';
  }
  converted[count] = nullptr;
  return converted;
}

namespace {

bool descriptor_missing(int fd) {
  HANDLE handle = handle_of(fd);
  return handle == INVALID_HANDLE_VALUE || handle == nullptr;
}

// A program started without a standard handle would let the next file it
// opens take that descriptor, and the dump would go into that file. NUL
// takes the place instead, read-only, so that a write to it fails and the
// dump ends with exit code 7 rather than vanishing; descriptor 0 then counts
// as a device, that is, as not redirected.
void fill_with_nul(int fd) {
  int opened = _open("NUL", _O_RDONLY | _O_NOINHERIT);
  if (opened < 0) return;
  if (opened != fd) {
    _dup2(opened, fd);
    _close(opened);
  }
}

}  // namespace

void start_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (descriptor_missing(fd)) fill_with_nul(fd);
  }
}
