#include "dump_text.h"

#include <cstdio>
#include <cstring>

#include "message_out.h"
#include "platform.h"

// Row h of the table: the 16 pairs whose first digit is h.
#define HEX_ROW(h)                                                                                \
  h, '0', h, '1', h, '2', h, '3', h, '4', h, '5', h, '6', h, '7', h, '8', h, '9', h, 'A', h, 'B', \
      h, 'C', h, 'D', h, 'E', h, 'F'

const char hex_pairs[512] = {HEX_ROW('0'), HEX_ROW('1'), HEX_ROW('2'), HEX_ROW('3'),
                             HEX_ROW('4'), HEX_ROW('5'), HEX_ROW('6'), HEX_ROW('7'),
                             HEX_ROW('8'), HEX_ROW('9'), HEX_ROW('A'), HEX_ROW('B'),
                             HEX_ROW('C'), HEX_ROW('D'), HEX_ROW('E'), HEX_ROW('F')};

#undef HEX_ROW

void con_write(const char* text) {
  con_write_block(text, std::strlen(text));
}

namespace {
bool dump_writes_held = false;
}  // namespace

void hold_dump_writes(bool held) {
  dump_writes_held = held;
}

void con_write_block(const char* data, std::size_t size) {
  if (dump_writes_held) return;
  if (!write_stdout_raw(data, size)) fail_after_refused_write();
}

namespace {

// The file-name line holds the path, which may be of any length and may hold
// "%": it goes out between the two halves of the format, never formatted.
// Marked as a path, it reaches a terminal as the file system spells it while
// the label around it is converted; the line stays one write.
void write_file_name_line(const char* file_path) {
  const char* mark = std::strstr(file_name_line, "%s");
  const char* after = mark + 2;
  const OutputPiece pieces[] = {
      {file_name_line, static_cast<std::size_t>(mark - file_name_line), false},
      {file_path, std::strlen(file_path), true},
      {after, std::strlen(after), false},
  };
  if (!write_stdout_pieces(pieces, 3)) fail_after_refused_write();
}

// The values are 32-bit; %08lx wants an unsigned long, whatever its width.
unsigned long as_header_value(std::int32_t value) {
  return static_cast<unsigned long>(static_cast<std::uint32_t>(value));
}

}  // namespace

void print_file_header(const char* file_path, std::int32_t file_start, std::int32_t file_end,
                       std::int32_t last_address) {
  write_file_name_line(file_path);

  char line[128];
  std::snprintf(line, sizeof line, file_address_line, as_header_value(last_address));
  con_write(line);
  std::snprintf(line, sizeof line, dump_address_line, as_header_value(file_start),
                as_header_value(file_end));
  con_write(line);

  print_column_header();
}

void print_column_header() {
  con_write_block(header_text, header_text_length);
  con_write_block(separator_text, separator_text_length);
}

void print_separator() {
  con_write_block(separator_text, separator_text_length);
}
