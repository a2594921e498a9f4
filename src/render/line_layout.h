// The fixed layout of a dump line, written once for every renderer: the
// address, the hex area, where the character column begins and how a line
// ends. The vector kernel makes its templates and shuffles from the same
// picture (builds/kernel_tables.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "dump_text.h"

// Columns 0 to 59: the address (A, eight digits), the hex digits of the
// sixteen bytes (h, the high digit then the low one) and the fixed
// characters; the character column follows from column 60.
inline constexpr char line_picture[] =
    "AAAAAAAA: hh hh hh hh hh hh hh hh-hh hh hh hh hh hh hh hh   ";
inline constexpr int column_start = sizeof line_picture - 1;

// What follows the character column.
inline constexpr char line_end[] = " \r\n";
inline constexpr int line_end_length = sizeof line_end - 1;

constexpr bool is_digit_column(int c) {
  return c < column_start && line_picture[c] == 'h';
}

// The fixed character of column c, 00h where anything else goes.
constexpr char fixed_character(int c) {
  return c < column_start && line_picture[c] != 'A' && line_picture[c] != 'h' ? line_picture[c] : 0;
}

// The column of byte k's high digit.
constexpr int hex_column(int k) {
  int c = 0;
  for (int digits = 0; c < column_start; ++c) {
    if (is_digit_column(c) && digits++ == 2 * k) break;
  }
  return c;
}

// The mark between bytes 7 and 8.
inline constexpr int half_mark_column = hex_column(8) - 1;

inline constexpr int address_digits = 8;
inline constexpr int hex_area_column = hex_column(0);
inline constexpr int slot_width = 3;

// The picture as the renderers write it: the address and ": ", then evenly
// spaced slots with the mark in the gap after the eighth, then spaces.
constexpr bool picture_is_as_written() {
  if (hex_area_column != address_digits + 2 || line_picture[address_digits] != ':') return false;
  for (int k = 0; k < 16; ++k) {
    if (hex_column(k) != hex_area_column + slot_width * k) return false;
  }
  for (int c = hex_column(15) + 2; c < column_start; ++c) {
    if (line_picture[c] != ' ') return false;
  }
  return line_picture[half_mark_column] == '-';
}
static_assert(picture_is_as_written());

// Columns 0 to 9: the address digits and ": ".
inline char* put_line_address(char* line, std::uint32_t address) {
  put_hex_pair(line, address >> 24);
  put_hex_pair(line + 2, address >> 16);
  put_hex_pair(line + 4, address >> 8);
  put_hex_pair(line + 6, address);
  line[address_digits] = ':';
  line[address_digits + 1] = ' ';
  return line + hex_area_column;
}

// "HH  " for every byte value: a slot of the hex area, its space and one
// byte more, which the next slot (or the closing spaces) overwrites, so
// that each slot is one store of four bytes.
struct HexSlots {
  char slot[256][4];
  constexpr HexSlots() : slot() {
    for (int v = 0; v < 256; ++v) {
      slot[v][0] = hex_digits[v >> 4];
      slot[v][1] = hex_digits[v & 15];
      slot[v][2] = ' ';
      slot[v][3] = ' ';
    }
  }
};
inline constexpr HexSlots hex_slots;

// Columns 0 to 59 of a whole line; returns the start of its character
// column.
inline char* put_line_start(char* line, std::uint32_t address, const unsigned char* bytes) {
  put_line_address(line, address);
  for (int k = 0; k < 16; ++k) {
    std::memcpy(line + hex_area_column + slot_width * k, hex_slots.slot[bytes[k]], 4);
  }
  line[half_mark_column] = '-';
  line[column_start - 1] = ' ';
  return line + column_start;
}

// Columns 0 to 59 of a line that shows only bytes `first` to `last`: the
// slots of the others stay blank; the mark stays whenever byte 7 or byte 8
// is shown, so that the two halves of the line can be told apart.
inline char* put_partial_line_start(char* line, std::uint32_t address, const unsigned char* bytes,
                                    int first, int last) {
  put_line_address(line, address);
  std::memset(line + hex_area_column, ' ', column_start - hex_area_column);
  for (int k = first; k <= last; ++k)
    put_hex_pair(line + hex_area_column + slot_width * k, bytes[k]);
  if (first <= 8 && last >= 7) line[half_mark_column] = '-';
  return line + column_start;
}

// The line end behind the character column; returns the end of the line.
inline char* put_line_end(char* out) {
  std::memcpy(out, line_end, line_end_length);
  return out + line_end_length;
}
