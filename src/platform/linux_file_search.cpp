// The file search on Linux: the names of a directory that match a pattern,
// in byte order, each checked to be a regular file when it is reached.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform.h"

namespace {

// The matches of one search, in plain buffers: every name NUL-terminated in
// one block, and where each begins. Every block comes from allocate_block,
// so that a refusal can be reached anywhere in a search.
struct Search {
  char* directory;  // as typed, "" for the current directory
  std::size_t directory_length;
  char* names;  // the matching names, one after another
  std::size_t names_used;
  std::size_t names_room;
  std::size_t* starts;  // offset of each name in `names`, sorted by name
  std::size_t count;
  std::size_t room;
  std::size_t next;
  char* path;  // directory + the name being checked
  std::size_t path_room;
};

bool has_wild_card(const char* text) {
  return std::strpbrk(text, "*?") != nullptr;
}

// Length of the character that begins at `text`: a well-formed UTF-8
// sequence counts as one, so "?" stands for one character of a UTF-8 name;
// any other byte stands for itself.
std::size_t character_length(const unsigned char* text) {
  unsigned char lead = text[0];
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 1;
  }
  return length;
}

// "*" matches any run of characters, "?" exactly one; everything else
// matches itself, case-sensitively. Iterative, with one backtrack point, so
// long names with many stars cannot make it slow.
bool matches(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?') {
      ++pattern;
      name += character_length(reinterpret_cast<const unsigned char*>(name));
    } else if (*pattern == *name) {
      ++pattern;
      ++name;
    } else if (star != nullptr) {
      pattern = star + 1;
      resume += character_length(reinterpret_cast<const unsigned char*>(resume));
      name = resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// Grows `*block` (of `*room` bytes, the first `used` of them in use) to hold
// at least `needed`; false, with the block as it was, when the memory is
// refused.
bool make_room(void** block, std::size_t* room, std::size_t used, std::size_t needed) {
  if (needed <= *room) return true;
  std::size_t wanted = *room < 64 ? 64 : *room;
  while (wanted < needed) {
    if (wanted > SIZE_MAX / 2) return false;
    wanted *= 2;
  }
  void* grown = allocate_block(wanted);
  if (grown == nullptr) return false;
  if (used > 0) std::memcpy(grown, *block, used);
  release_block(*block);
  *block = grown;
  *room = wanted;
  return true;
}

bool add_name(Search* search, const char* name) {
  std::size_t length = std::strlen(name) + 1;
  void* names = search->names;
  void* starts = search->starts;
  std::size_t starts_room = search->room * sizeof(std::size_t);
  if (!make_room(&names, &search->names_room, search->names_used, search->names_used + length))
    return false;
  search->names = static_cast<char*>(names);
  if (!make_room(&starts, &starts_room, search->count * sizeof(std::size_t),
                 (search->count + 1) * sizeof(std::size_t)))
    return false;
  search->starts = static_cast<std::size_t*>(starts);
  search->room = starts_room / sizeof(std::size_t);
  std::memcpy(search->names + search->names_used, name, length);
  search->starts[search->count++] = search->names_used;
  search->names_used += length;
  return true;
}

const char* name_at(const Search* search, std::size_t index) {
  return search->names + search->starts[index];
}

// Directory order is whatever the file system keeps; sorted by name (byte
// order), runs repeat. std::sort is a template and needs none of the C++
// run-time library, and it sorts in place, asking for no memory.
void sort_names(Search* search) {
  if (search->count == 0) return;  // and nothing was allocated
  const char* names = search->names;
  std::sort(search->starts, search->starts + search->count,
            [names](std::size_t left, std::size_t right) {
              return std::strcmp(names + left, names + right) < 0;
            });
}

// The C library's directory calls allocate too; their ENOMEM is a lack of
// memory like our own, while any other failure means that the entry or the
// directory cannot be read.
int failed_call_result() {
  return errno == ENOMEM ? search_no_memory : search_none;
}

// Whether `name` in the search's directory is a regular file: search_match
// with its size, search_none, or search_no_memory. stat() follows symbolic
// links, so a link counts as what it points to and a dangling one is not a
// regular file.
int check_regular_file(Search* search, const char* name, std::uint64_t* size) {
  std::size_t length = std::strlen(name) + 1;
  void* path = search->path;
  if (!make_room(&path, &search->path_room, search->directory_length,
                 search->directory_length + length))
    return search_no_memory;
  search->path = static_cast<char*>(path);
  std::memcpy(search->path + search->directory_length, name, length);
  struct stat info;
  if (stat(search->path, &info) != 0) return failed_call_result();
  if (!S_ISREG(info.st_mode)) return search_none;
  *size = static_cast<std::uint64_t>(info.st_size);
  return search_match;
}

int store_match(SearchRecord* record) {
  auto* search = static_cast<Search*>(record->state);
  if (search == nullptr) return search_none;
  // A match may have gone since the directory was listed; skip it.
  while (search->next < search->count) {
    const char* name = name_at(search, search->next++);
    int checked = check_regular_file(search, name, &record->size);
    if (checked == search_match) record->name = name;
    if (checked != search_none) return checked;
  }
  return search_none;
}

// Lists every name in the search's directory that `last` matches:
// search_match, search_none when the directory cannot be opened (missing,
// no permission, no descriptor left), or search_no_memory.
int list_matches(Search* search, const char* last) {
  DIR* directory = opendir(search->directory_length == 0 ? "." : search->directory);
  if (directory == nullptr) return failed_call_result();
  bool dot_names = last[0] == '.';
  int listed = search_match;
  for (;;) {
    errno = 0;  // the only way readdir() tells a failure from the end
    dirent* entry = readdir(directory);
    if (entry == nullptr) {
      // Any other failure ends the listing where it stands, as before.
      if (errno == ENOMEM) listed = search_no_memory;
      break;
    }
    if (entry->d_name[0] == '.' && !dot_names) continue;
    if (matches(last, entry->d_name) && !add_name(search, entry->d_name)) {
      listed = search_no_memory;
      break;
    }
  }
  closedir(directory);
  return listed;
}

}  // namespace

std::size_t directory_part_length(const char* pattern) {
  const char* slash = std::strrchr(pattern, '/');
  return slash == nullptr ? 0 : static_cast<std::size_t>(slash - pattern) + 1;
}

bool absolute_paths_begin_with_slash() {
  return true;
}

int find_first(const char* pattern, SearchRecord* record) {
  auto* search = static_cast<Search*>(allocate_block(sizeof(Search)));
  record->state = search;
  if (search == nullptr) return search_no_memory;
  *search = Search{};
  std::size_t split = directory_part_length(pattern);
  search->directory = static_cast<char*>(allocate_block(split + 1));
  if (search->directory == nullptr) return search_no_memory;
  std::memcpy(search->directory, pattern, split);
  search->directory[split] = '\0';
  search->directory_length = split;
  void* path = nullptr;
  if (!make_room(&path, &search->path_room, 0, split + 1)) return search_no_memory;
  search->path = static_cast<char*>(path);
  std::memcpy(search->path, pattern, split);

  const char* last = pattern + split;
  if (*last == '\0') return search_none;
  if (!has_wild_card(last)) {
    if (!add_name(search, last)) return search_no_memory;
  } else {
    int listed = list_matches(search, last);
    if (listed != search_match) return listed;
    sort_names(search);
  }
  return store_match(record);
}

int find_next(SearchRecord* record) {
  return store_match(record);
}

void find_close(SearchRecord* record) {
  auto* search = static_cast<Search*>(record->state);
  if (search != nullptr) {
    release_block(search->directory);
    release_block(search->names);
    release_block(search->starts);
    release_block(search->path);
    release_block(search);
  }
  record->state = nullptr;
  record->name = nullptr;
}
