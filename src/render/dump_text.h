// The fixed text of a dump and the raw console write that carries it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "messages.h"  // header_text (81 bytes), separator_text (79 bytes)

inline constexpr std::size_t header_text_length = sizeof header_text - 1;
inline constexpr std::size_t separator_text_length = sizeof separator_text - 1;

inline constexpr char hex_digits[] = "0123456789ABCDEF";

// Entry v holds the two uppercase hex digits of v: "00" to "FF", 512 bytes.
extern const char hex_pairs[512];

// The two digits of a byte are one table entry, copied as one unit.
inline char* put_hex_pair(char* out, unsigned value) {
  std::memcpy(out, hex_pairs + 2 * (value & 0xFF), 2);
  return out + 2;
}

// Copies the column header block (header_text, then separator_text) into a
// chunk of lines, where /H puts it before every line at a multiple of 100h.
inline char* put_column_header(char* out) {
  std::memcpy(out, header_text, header_text_length);
  std::memcpy(out + header_text_length, separator_text, separator_text_length);
  return out + header_text_length + separator_text_length;
}

// Writes a NUL-terminated text to standard output as raw bytes with one
// system write. A failed write ends the program (exit code 7).
void con_write(const char* text);

// The same for a block of known length.
void con_write_block(const char* data, std::size_t size);

// While held, con_write_block() writes nothing: the plain text that a bulk
// renderer writes itself is coloured first and goes out coloured.
void hold_dump_writes(bool held);

// Copies a text whose every "%08lx" field takes the next of `values` as eight
// lowercase hex digits; every other byte stands as it is. `line` has room
// for the text with three more bytes per field, and its terminating NUL.
void fill_address_fields(char* line, const char* text, const std::uint32_t* values);

// The file header block: the file-name, file-address and dump-address lines,
// then the column header block; five writes.
void print_file_header(const char* file_path, std::int32_t file_start, std::int32_t file_end,
                       std::int32_t last_address);

// header_text, then separator_text: the column header block.
void print_column_header();

// separator_text: the line that closes every dump.
void print_separator();
