// Standard input for Windows: the C runtime's text stream, as on MS-DOS.
#include <windows.h>

#include <cstdio>

#include "platform.h"
#include "win32_handles.h"

int stdin_redirected() {
  HANDLE handle = handle_of(0);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return -1;
  SetLastError(NO_ERROR);
  DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return -1;
  // FILE_TYPE_CHAR is the console, NUL and the serial and printer ports.
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE ? 1 : 0;
}

// The same file is the same volume and the same index on it, whichever
// handle, name or hard link reaches it.
bool stdin_is_stdout() {
  HANDLE input = handle_of(0);
  HANDLE output = handle_of(1);
  if (GetFileType(input) != FILE_TYPE_DISK || GetFileType(output) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION in{}, out{};
  if (!GetFileInformationByHandle(input, &in) || !GetFileInformationByHandle(output, &out))
    return false;
  return in.dwVolumeSerialNumber == out.dwVolumeSerialNumber &&
         in.nFileIndexHigh == out.nFileIndexHigh && in.nFileIndexLow == out.nFileIndexLow;
}

StdinRead read_stdin(void* buffer, std::size_t size) {
  // The text stream drops a CR before LF and ends the input at the first 1Ah.
  // Unbuffered, every read goes straight to the runtime's text-mode read,
  // which keeps the end that a 1Ah marks; a stream buffer filled past a 1Ah
  // must not let a later read go on behind it.
  static bool unbuffered = false;
  if (!unbuffered) {
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    unbuffered = true;
  }
  std::size_t count = std::fread(buffer, 1, size, stdin);
  // The runtime sets the error flag only for a failed read, never at the
  // end of the input (a 1Ah or the end of a pipe).
  return {count, count < size && std::ferror(stdin) != 0};
}
