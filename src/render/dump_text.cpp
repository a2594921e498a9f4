#include "dump_text.h"

#include <algorithm>
#include <cstdint>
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

}  // namespace

// Filled here rather than by snprintf: a one-line dump would otherwise page
// in and run the C library's whole printf machinery for two lines.
void fill_address_fields(char* line, const char* text, const std::uint32_t* values) {
  static constexpr char field[] = "%08lx";
  constexpr std::size_t field_length = sizeof field - 1;
  while (*text != '\0') {
    if (*text != '%' || std::strncmp(text, field, field_length) != 0) {
      *line++ = *text++;
      continue;
    }
    const std::uint32_t value = *values++;
    for (int shift = 28; shift >= 0; shift -= 4)
      *line++ = "0123456789abcdef"[(value >> shift) & 15];
    text += field_length;
  }
  *line = '\0';
}

void print_file_header(const char* file_path, std::int32_t file_start, std::int32_t file_end,
                       std::int32_t last_address) {
  write_file_name_line(file_path);

  // Each field's eight digits take the place of its five characters.
  char line[std::max(sizeof file_address_line + 3, sizeof dump_address_line + 2 * 3)];
  const std::uint32_t last[] = {static_cast<std::uint32_t>(last_address)};
  fill_address_fields(line, file_address_line, last);
  con_write(line);
  const std::uint32_t range[] = {static_cast<std::uint32_t>(file_start),
                                 static_cast<std::uint32_t>(file_end)};
  fill_address_fields(line, dump_address_line, range);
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
