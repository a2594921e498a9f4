// One file-name argument: every regular file that the search finds for it,
// each dumped over the option range fitted to the file's size.
#include "dump_argument.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dump_file.h"
#include "dump_text.h"
#include "exit_codes.h"
#include "message_out.h"
#include "messages.h"
#include "platform.h"
#include "settings.h"

namespace {

// Most paths fit in a buffer on the stack, so an ordinary run allocates
// nothing here and the dump buffers are the only blocks a file dump asks
// for; a longer path gets a block of its own, sized to fit.
constexpr std::size_t short_path_size = 256;

struct FilePath {
  char short_text[short_path_size];
  char* text;
};

// `dir_prefix` (the first `prefix_length` bytes of the pattern, as typed)
// followed by the name as the search reports it.
void build_file_path(FilePath& path, const char* pattern, std::size_t prefix_length,
                     const char* name) {
  std::size_t name_length = std::strlen(name);
  std::size_t size = prefix_length + name_length + 1;
  path.text = path.short_text;
  if (size > sizeof path.short_text) {
    path.text = static_cast<char*>(allocate_block(size));
    if (path.text == nullptr) fail_with(msg_no_memory, exit_no_memory);
  }
  std::memcpy(path.text, pattern, prefix_length);
  std::memcpy(path.text + prefix_length, name, name_length + 1);
}

void release_file_path(FilePath& path) {
  if (path.text != path.short_text) release_block(path.text);
}

// The name line heads the notices of a file, once per file.
struct Notices {
  const char* file_path;
  bool name_written = false;
};

void print_notice(Notices& notices, const char* text) {
  if (!notices.name_written) print_message_with(msg_name_line, notices.file_path);
  notices.name_written = true;
  print_message(text);
}

struct FileRange {
  std::int32_t start;
  std::int32_t end;
  std::int32_t last_address;
};

// A file of more than 80000000h bytes has a last address beyond the signed
// 32-bit range: it is dumped up to 7FFFFFFFh, and says so.
constexpr std::uint64_t largest_dumped_size = 0x80000000u;

// The option range fitted to a file of `size` (1 or more) bytes; the
// settings themselves stay as they are, so every file is fitted alike.
FileRange fit_range(const char* file_path, std::uint64_t size) {
  Notices notices{file_path};
  FileRange range{};
  if (size > largest_dumped_size) {
    range.last_address = 0x7FFFFFFF;
    print_notice(notices, msg_file_over_2g);
  } else {
    range.last_address = static_cast<std::int32_t>(size - 1);
  }
  range.start = start_address;
  range.end = end_address != 0 ? end_address : range.last_address;
  if (range.start > range.last_address) {
    range.start = 0;
    print_notice(notices, msg_start_beyond_file);
  }
  if (range.end > range.last_address) {
    range.end = range.last_address;
    // The text holds one address field; the value is never negative here.
    char text[sizeof msg_end_beyond_file + 3];
    const std::uint32_t last[] = {static_cast<std::uint32_t>(range.last_address)};
    fill_address_fields(text, msg_end_beyond_file, last);
    print_notice(notices, text);
  }
  return range;
}

void dump_match(const char* pattern, std::size_t prefix_length, const SearchRecord& record) {
  FilePath path;
  build_file_path(path, pattern, prefix_length, record.name);
  if (record.size == 0) {
    print_message_with(msg_empty_file, path.text);
  } else {
    FileRange range = fit_range(path.text, record.size);
    dump_file(path.text, range.start, range.end, range.last_address);
  }
  release_file_path(path);
}

// A search that runs out of memory ends the run as the dump buffers do:
// the matches it did not report may exist, so "not found" would be false.
void end_search(SearchRecord& record, int result) {
  find_close(&record);
  if (result == search_no_memory) fail_with(msg_no_memory, exit_no_memory);
}

}  // namespace

void dump_argument(const char* pattern) {
  SearchRecord record;
  int result = find_first(pattern, &record);
  if (result != search_match) {
    end_search(record, result);
    print_message_with(msg_pattern_not_found, pattern);
    return;
  }
  const std::size_t prefix_length = directory_part_length(pattern);
  do {
    dump_match(pattern, prefix_length, record);
  } while ((result = find_next(&record)) == search_match);
  end_search(record, result);
}
