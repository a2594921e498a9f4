// The program's CP932 text as a terminal or console shows it, one cell for
// every byte: a 2-byte character two cells, a half-width katakana one. A
// 2-byte code without a character of its own shows as "..", and a 2-byte
// character drawn one cell wide is followed by a space, so the columns of
// a dump stay aligned. The characters come from the committed table of
// what CP932 converts to (generated/console_cells_table.h); the cells from
// whoever asks: the Linux conversion from the user's locale, the Windows
// console from the widths the table recorded.
//
// Internal to the platform layer (and its tests).
#pragma once

#include <cstddef>
#include <cstdint>

#include "generated/console_cells_table.h"
#include "shift_jis_bytes.h"

// One item of the text: a byte alone, or a pair.
struct ConsoleItem {
  std::size_t consumed;  // bytes of CP932 it takes: 1 or 2
  char32_t character;    // what it shows, unless `dots`
  bool dots;             // one "." for each byte instead
  bool space_after;      // a pair whose character is one cell wide
};

// The first item of the `size` (>= 1) bytes at `data`. `cells(character,
// recorded)` tells the cells a character takes, 1, 2 or 0 for unknown,
// given those the table recorded. Parsing from the start of the block
// keeps lead and trail bytes paired: a lead byte without a trail byte
// after it stands alone, so a line end is never taken into a character.
template <typename Cells>
ConsoleItem console_item(const unsigned char* data, std::size_t size, Cells cells) {
  const unsigned char first = data[0];
  if (size > 1 && is_lead_byte(first) && is_trail_byte(data[1])) {
    const std::uint32_t entry = console_pairs[console_pair_row[first] - 1][data[1]];
    const char32_t character = entry & console_character;
    const int shown = character == 0 ? 0 : cells(character, entry >> console_cells_shift);
    return {2, character, shown == 0, shown == 1};
  }
  if (first < 0x80) return {1, first, false, false};
  const std::uint32_t entry = console_single[first];
  const char32_t character = entry & console_character;
  const bool katakana = first >= 0xA1 && first <= 0xDF;
  const bool shown =
      katakana && character != 0 && cells(character, entry >> console_cells_shift) == 1;
  return {1, shown ? character : U'.', !shown, false};
}

// Converts the `size` bytes of CP932 at `data` into UTF-16 at `out`, which
// must have room for `size` units (no item grows beyond one unit a byte),
// and returns the number of units written: the cells are those the table
// recorded, for a host whose C library has neither iconv nor wcwidth. The
// block holds whole items: a first byte of a pair at its end stands alone.
std::size_t convert_cp932_to_utf16(const char* data, std::size_t size, char16_t* out);
