/*
 * Splits the text into items purely by table lookup, so which bytes pair up is decided when the
 * table is generated.
 */
#include "console_cells.h"

#include "console_cells_table.h"

std::size_t convert_cp932_to_utf16(const char* data, std::size_t size, char16_t* out) {
  std::size_t written = 0;
  for (std::size_t done = 0; done < size;) {
    auto first = static_cast<unsigned char>(data[done]);
    unsigned row = console_pair_row[first];
    std::uint32_t pair = console_no_pair;
    // Rows count from 1, as 0 marks a byte that begins no pair; the size test keeps the lookup
    // inside the block.
    if (row != 0 && done + 1 < size) {
      pair = console_pairs[row - 1][static_cast<unsigned char>(data[done + 1])];
    }
    if (pair == console_no_pair) {
      out[written++] = console_single[first];
      done += 1;
      continue;
    }
    if (pair == console_no_character) {
      out[written++] = u'.';
      out[written++] = u'.';
    } else {
      out[written++] = static_cast<char16_t>(pair & 0xFFFF);
      // An entry of 0x100A7 gives 0x00A7 and a space: two units for two bytes.
      if ((pair & console_narrow) != 0) out[written++] = u' ';
    }
    done += 2;
  }
  return written;
}
