// The constant tables of the fast builds of the bulk renderer: what each
// column of a line holds, the vector constants (every byte value repeated,
// the per-lane shuffle indices and templates) and the masks of the bits of
// a byte. Plain data and constexpr rules: nothing here uses a vector
// instruction.
#pragma once

#include <cstdint>
#include <cstring>

#include "char_column.h"
#include "dump_text.h"
#include "line_layout.h"

inline constexpr unsigned block_lines = 4;
inline constexpr unsigned block_bytes = 16 * block_lines;

// Bit 0 of every line of a block.
inline constexpr std::uint64_t block_line_starts = 0x0001000100010001ull;

// ---- The line's layout as the vector builds put it ---------------------------------

// Each line is stored as five parts of 16 columns: the first four from
// shuffled hex digits and the fixed characters of line_layout.h, the
// character column joined into the fourth at its lane 12, the line end
// from column 76 on behind the column's 16 or 17 positions.
static_assert(column_start == 16 * 3 + 12 && line_end_length == 3);

// The shuffle index of column c of a line for the builds that shuffle the
// hex digits into place 16 columns at a time: columns 16j to 16j + 15 take
// their digits from one 16-byte source each, the digit pairs of bytes 0 to 7
// (j = 0, 1), of bytes 7 (low digit only) to 14 (j = 2), of bytes 8 to 15
// (j = 3). The digits stand in a source as high, low, high, low...; a column
// that takes none gets 80h, which the shuffle turns into 00h for the template
// to fill.
constexpr signed char head_shuffle_index(int c) {
  constexpr int digit_offset_of_part[4] = {0, 0, 15, 16};
  if (!is_digit_column(c)) return static_cast<signed char>(0x80);
  int digit = 0;  // the digits left of column c
  for (int i = 0; i < c; ++i) digit += is_digit_column(i) ? 1 : 0;
  return static_cast<signed char>(digit - digit_offset_of_part[c / 16]);
}

// ---- Vector constants ------------------------------------------------------------

// Every byte value repeated 64 times. Defined in a file of its own: a build
// that cannot see the values loads a constant where it is used, often as
// part of the instruction, where g++ would build a repeated byte anew at
// each use, with two of its three instructions on the shuffle port that the
// builds need most.
extern const std::uint8_t (&repeated_bytes)[256][64];

// Constants of 16 bytes, one per line, repeated for the four lines of a
// block, so that a build of any width loads its own from the same place.
struct LaneConstants {
  alignas(64) signed char head_shuffle[4][64];  // part j: columns 16j to 16j + 15
  alignas(64) char head_template[4][64];        // the fixed characters, 00h elsewhere
  alignas(64) char digits[64];                  // "0123456789ABCDEF"
  // The bytes from column 76 on, before the seventeenth position is filled
  // in: a space, CR and LF, or, when a pair crosses the line end, a gap for
  // the seventeenth position first.
  alignas(64) char end_plain[64];
  alignas(64) char end_crossed[64];
  alignas(64) unsigned char first_lane[64];  // FFh in lane 0 of each line
  // Bit g of a 64-bit word as lane g of a mask: the byte of the word that
  // holds the bit, and the bit within it.
  alignas(64) unsigned char bit_byte[64];
  alignas(64) unsigned char bit_of_byte[64];
  constexpr LaneConstants()
      : head_shuffle(),
        head_template(),
        digits(),
        end_plain(),
        end_crossed(),
        first_lane(),
        bit_byte(),
        bit_of_byte() {
    for (int g = 0; g < 64; ++g) {
      const int lane = g % 16;
      for (int j = 0; j < 4; ++j) {
        head_shuffle[j][g] = head_shuffle_index(16 * j + lane);
        head_template[j][g] = fixed_character(16 * j + lane);
      }
      digits[g] = hex_digits[lane];
      end_plain[g] = lane < 3 ? line_end[lane] : 0;
      end_crossed[g] = lane >= 1 && lane < 4 ? line_end[lane - 1] : 0;
      first_lane[g] = lane == 0 ? 0xFF : 0;
      bit_byte[g] = static_cast<unsigned char>(g / 8);
      bit_of_byte[g] = static_cast<unsigned char>(1u << (g % 8));
    }
  }
};
inline constexpr LaneConstants lane_constants;

// ---- The byte classes as ranges ----------------------------------------------------

// The classes of the column rules (char_column.h) as the ranges of byte
// values that the vector kernel compares against, each checked against its
// rule for every byte value (and every pair, where a pair decides).
struct ByteRange {
  unsigned char low, high;
};

constexpr bool in_range(unsigned char c, ByteRange range) {
  return static_cast<unsigned char>(c - range.low) <= range.high - range.low;
}

// The lead bytes, 81h to 9Fh and E0h to FCh, are one range with bit 5 flipped.
inline constexpr unsigned char lead_flip = 0x20;
inline constexpr ByteRange flipped_lead_range{0xA1, 0xDC};
// The trail bytes: one range but for one gap.
inline constexpr ByteRange trail_range{0x40, 0xFC};
inline constexpr unsigned char trail_gap = 0x7F;
inline constexpr ByteRange gaiji_lead_range{0xF0, 0xFC};
inline constexpr ByteRange jis_range{0x21, 0x7E};
inline constexpr ByteRange display_ranges[2] = {{0x20, 0x7E}, {0xA1, 0xDF}};
// The PC-98's half-width pairs: all of one lead byte, and of the next the
// second bytes up to a bound; in JIS codes, whole rows.
inline constexpr unsigned char pc98_lead = 0x85;
inline constexpr unsigned char pc98_bounded_lead = 0x86;
inline constexpr unsigned char pc98_second_at_most = 0x9E;
inline constexpr ByteRange pc98_jis_rows{0x29, 0x2B};

constexpr bool byte_ranges_follow_the_rules() {
  for (int v = 0; v < 256; ++v) {
    const auto c = static_cast<unsigned char>(v);
    if (in_range(static_cast<unsigned char>(c ^ lead_flip), flipped_lead_range) != is_lead_byte(c))
      return false;
    if ((in_range(c, trail_range) && c != trail_gap) != is_trail_byte(c)) return false;
    if (in_range(c, gaiji_lead_range) != is_gaiji_lead_byte(c)) return false;
    if (in_range(c, jis_range) != is_jis_byte(c)) return false;
    if ((in_range(c, display_ranges[0]) || in_range(c, display_ranges[1])) != is_display_byte(c))
      return false;
    for (int w = 0; w < 256; ++w) {
      const auto d = static_cast<unsigned char>(w);
      const bool pc98 = c == pc98_lead || (c == pc98_bounded_lead && d <= pc98_second_at_most);
      if (pc98 != is_pc98_half_width(c, d)) return false;
      if (is_jis_byte(c) && is_jis_byte(d)) {
        const ShiftJisPair pair = jis_to_shift_jis(c, d);
        if (in_range(c, pc98_jis_rows) != is_pc98_half_width(pair.first, pair.second)) return false;
      }
    }
  }
  return true;
}
static_assert(byte_ranges_follow_the_rules());

// The byte classes that the column asks most, looked up by the two
// nibbles of a byte: each class is a union of rectangles of high and low
// nibbles, each rectangle one bit, set in the entry of every high nibble
// and of every low nibble it spans, so that the AND of the two entries has
// the bits of the rectangles that hold the byte. The gaiji lead bytes are
// bit 7, which a byte's sign gives without a test.
enum NibbleClass : unsigned char {
  nibble_display = 0x07,  // 20h to 6Fh and B0h to DFh; 70h to 7Eh; A1h to AFh
  nibble_lead = 0x98,     // 90h to 9Fh and E0h to EFh; 81h to 8Fh; the gaiji lead bytes
  nibble_gaiji_lead = 0x80,
};

struct NibbleRectangle {
  unsigned char bit;
  unsigned short high_nibbles;  // bit h: high nibble h
  unsigned short low_nibbles;
};

inline constexpr NibbleRectangle nibble_rectangles[] = {
    {0x01, 0x387C, 0xFFFF},  // 2 to 6, B to D; any
    {0x02, 0x0080, 0x7FFF},  // 7; 0 to E
    {0x04, 0x0400, 0xFFFE},  // A; 1 to F
    {0x08, 0x4200, 0xFFFF},  // 9, E; any
    {0x10, 0x0100, 0xFFFE},  // 8; 1 to F
    {0x80, 0x8000, 0x1FFF},  // F; 0 to C
};

struct NibbleTables {
  alignas(64) unsigned char high[64];  // by high nibble, repeated for each line
  alignas(64) unsigned char low[64];
  constexpr NibbleTables() : high(), low() {
    for (int g = 0; g < 64; ++g) {
      for (const NibbleRectangle& r : nibble_rectangles) {
        if (r.high_nibbles & (1u << (g % 16))) high[g] |= r.bit;
        if (r.low_nibbles & (1u << (g % 16))) low[g] |= r.bit;
      }
    }
  }
};
inline constexpr NibbleTables nibble_tables;

constexpr bool nibble_tables_follow_the_rules() {
  for (int v = 0; v < 256; ++v) {
    const auto c = static_cast<unsigned char>(v);
    const unsigned bits = nibble_tables.high[v >> 4] & nibble_tables.low[v & 15];
    if (((bits & nibble_display) != 0) != is_display_byte(c)) return false;
    if (((bits & nibble_lead) != 0) != is_lead_byte(c)) return false;
    if (((bits & nibble_gaiji_lead) != 0) != is_gaiji_lead_byte(c)) return false;
  }
  return true;
}
static_assert(nibble_tables_follow_the_rules());

// Columns 0 to 15 of line n of a page (n up to 18, so that a register of
// up to four lines from any line of the page reads within the table): the
// fixed characters, and the last two address digits, that count the lines
// in the page, and 0. The page's six digits and the hex digits are added.
struct LineHeads {
  char of_line[19][16];
  constexpr LineHeads() : of_line() {
    for (int n = 0; n < 19; ++n) {
      for (int c = 0; c < 16; ++c) of_line[n][c] = fixed_character(c);
      of_line[n][6] = hex_digits[n % 16];
      of_line[n][7] = '0';
    }
  }
};
inline constexpr LineHeads line_heads;

// Bit i of the index as byte i all ones: eight bits of a mask as eight
// bytes, for the builds without a byte shuffle.
struct LaneMasks {
  std::uint64_t of_bits[256];
  constexpr LaneMasks() : of_bits() {
    for (int bits = 0; bits < 256; ++bits) {
      for (int i = 0; i < 8; ++i) {
        if (bits & (1 << i)) of_bits[bits] |= 0xFFull << (8 * i);
      }
    }
  }
};
inline constexpr LaneMasks lane_masks;
