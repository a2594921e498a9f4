// Internal to the Windows platform layer: the system's handle behind a
// descriptor of the C runtime.
#pragma once

#include <io.h>
#include <windows.h>

// INVALID_HANDLE_VALUE, or nullptr, when the descriptor has none.
inline HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}
