// The file search for Windows: the system's own search by UTF-16 pattern.
#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "platform.h"
#include "win32_paths.h"

namespace {

struct Search {
  HANDLE handle;
  WIN32_FIND_DATAW found;
  char name[sizeof(WIN32_FIND_DATAW::cFileName) / sizeof(WCHAR) * 3];  // UTF-8, 3 bytes a unit
};

// Attribute 0: ordinary files only; subdirectories, hidden and system files
// never match (nor "." and "..", which are directories).
bool ordinary_file(const WIN32_FIND_DATAW& found) {
  constexpr DWORD excluded =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (found.dwFileAttributes & excluded) == 0;
}

// Steps over what attribute 0 excludes, starting with the entry at hand.
int store_match(SearchRecord* record, bool found) {
  auto* search = static_cast<Search*>(record->state);
  if (search == nullptr) return 1;
  while (found && !ordinary_file(search->found)) {
    found = FindNextFileW(search->handle, &search->found);
  }
  if (!found) return 1;
  const WCHAR* name = search->found.cFileName;
  std::size_t units = wcsnlen(name, sizeof search->found.cFileName / sizeof(WCHAR) - 1);
  search->name[utf8_of_utf16(name, units, search->name)] = '\0';
  record->name = search->name;
  record->size =
      static_cast<std::uint64_t>(search->found.nFileSizeHigh) << 32 | search->found.nFileSizeLow;
  return 0;
}

}  // namespace

// The directory part ends at the last backslash, colon or slash. In UTF-8 no
// byte of a character beyond ASCII is one of them, so a kanji whose CP932
// form holds a backslash is only a kanji.
std::size_t directory_part_length(const char* pattern) {
  std::size_t length = 0;
  for (std::size_t i = 0; pattern[i] != '\0'; ++i) {
    char c = pattern[i];
    if (c == '\\' || c == ':' || c == '/') length = i + 1;
  }
  return length;
}

bool absolute_paths_begin_with_slash() {
  return false;
}

int find_first(const char* pattern, SearchRecord* record) {
  auto* search = static_cast<Search*>(std::malloc(sizeof(Search)));
  record->state = search;
  if (search == nullptr) return 1;
  search->handle = INVALID_HANDLE_VALUE;
  if (!to_wide_path(pattern)) return 1;
  search->handle = FindFirstFileW(wide_path, &search->found);
  if (search->handle == INVALID_HANDLE_VALUE) return 1;
  return store_match(record, true);
}

int find_next(SearchRecord* record) {
  auto* search = static_cast<Search*>(record->state);
  if (search == nullptr || search->handle == INVALID_HANDLE_VALUE) return 1;
  return store_match(record, FindNextFileW(search->handle, &search->found));
}

void find_close(SearchRecord* record) {
  auto* search = static_cast<Search*>(record->state);
  if (search != nullptr && search->handle != INVALID_HANDLE_VALUE) FindClose(search->handle);
  std::free(search);
  record->state = nullptr;
  record->name = nullptr;
}
