// Colour over whole Shift-JIS lines with the byte shuffle of SSSE3, for the
// builds of the renderer that have it (ssse3, avx2, avx512): the tables of
// the groups and pieces, and the pass compiled for SSSE3, AVX2 and AVX-512.
#include "builds/builds.h"

#if HEXORIUM_SSE_BUILDS

#include <immintrin.h>

#include <cstring>

#include "builds/chunk.h"
#include "builds/kernel_tables.h"
#include "builds/target.h"
#include "colour_lines_whole.h"
#include "dump_text.h"

namespace {

// A group is two hex slots or two cells, a and b; its pattern says which of
// them begin a new colour (bit 0 a, bit 1 b). The bytes a group needs lie
// in one half of a register, 8 bytes from `half` * 8 on:
//   hex slots: hi a, lo a, hi b, lo b, colour digits of a (2), of b (2);
//   cells:     cell a, cell b, 0, 0, colour digits of a (2), of b (2).
// Each output byte either comes from there (its index) or is fixed (ESC,
// "[", "m", the space behind a hex pair), from a layer of constants.
constexpr unsigned char from_layer = 0x80;  // a shuffle index that gives 0

struct GroupForm {
  alignas(16) unsigned char index[2][4][16];  // by half, by pattern
  alignas(16) unsigned char layer[4][16];     // by pattern
  unsigned char length[4];
};

// `pair` bytes of each, then the space behind it where `spaced`.
constexpr GroupForm group_form(int pair, bool space_after_a, bool space_after_b) {
  GroupForm form{};
  for (int half = 0; half < 2; ++half) {
    for (int pattern = 0; pattern < 4; ++pattern) {
      int n = 0;
      unsigned char* index = form.index[half][pattern];
      unsigned char* layer = form.layer[pattern];
      for (int i = 0; i < 16; ++i) index[i] = from_layer, layer[i] = 0;
      const int base = 8 * half;
      for (int which = 0; which < 2; ++which) {
        if ((pattern >> which) & 1) {
          layer[n] = 0x1B, index[n++] = from_layer;
          layer[n] = '[', index[n++] = from_layer;
          index[n++] = static_cast<unsigned char>(base + 4 + 2 * which);
          index[n++] = static_cast<unsigned char>(base + 5 + 2 * which);
          layer[n] = 'm', index[n++] = from_layer;
        }
        for (int b = 0; b < pair; ++b)
          index[n++] = static_cast<unsigned char>(base + (pair == 2 ? 2 * which + b : which));
        if (which == 0 ? space_after_a : space_after_b) layer[n] = ' ', index[n++] = from_layer;
      }
      form.length[pattern] = static_cast<unsigned char>(n);
    }
  }
  return form;
}

// Slots 6 and 7 leave out the space behind 7: the reset and the dash go
// there.
inline constexpr GroupForm slot_groups = group_form(2, true, true);
inline constexpr GroupForm slots_before_dash = group_form(2, true, false);
inline constexpr GroupForm cell_groups = group_form(1, false, false);

// Two groups side by side, one in each 16-byte lane of a 32-byte shuffle:
// group a from the low half of the sources, b from the high half, by the
// pattern of both (a's in bits 0 and 1).
struct GroupPairForm {
  alignas(32) unsigned char index[16][32];
  alignas(32) unsigned char layer[16][32];
  unsigned char length_a[16];
  unsigned char length_b[16];
};

constexpr GroupPairForm group_pair_form(const GroupForm& a, const GroupForm& b) {
  GroupPairForm form{};
  for (int pattern = 0; pattern < 16; ++pattern) {
    const int pa = pattern & 3, pb = pattern >> 2;
    for (int i = 0; i < 16; ++i) {
      form.index[pattern][i] = a.index[0][pa][i];
      form.index[pattern][16 + i] = b.index[1][pb][i];
      form.layer[pattern][i] = a.layer[pa][i];
      form.layer[pattern][16 + i] = b.layer[pb][i];
    }
    form.length_a[pattern] = a.length[pa];
    form.length_b[pattern] = b.length[pb];
  }
  return form;
}

inline constexpr GroupPairForm slot_group_pairs = group_pair_form(slot_groups, slot_groups);
inline constexpr GroupPairForm slot_pairs_before_dash =
    group_pair_form(slot_groups, slots_before_dash);
inline constexpr GroupPairForm cell_group_pairs = group_pair_form(cell_groups, cell_groups);

struct Constants {
  alignas(16) unsigned char hex_digits[16];
  alignas(16) unsigned char first_digit[16];   // by colour class
  alignas(16) unsigned char second_digit[16];  // by colour class
  alignas(16) unsigned char lane_bit[16];      // bit l % 8 in lane l
  alignas(16) unsigned char lane_byte[16];     // byte l / 8 of a mask in lane l
  // A byte's class alone by its high nibble, but for 00h, 7Fh and A0h.
  alignas(16) unsigned char class_of_high_nibble[16];
  // Byte l / 8 of a mask of two lines in lane l, a line in each 16-byte half.
  alignas(32) unsigned char lane_byte_of_two[32];
  constexpr Constants()
      : hex_digits(),
        first_digit(),
        second_digit(),
        lane_bit(),
        lane_byte(),
        class_of_high_nibble(),
        lane_byte_of_two() {
    const char codes[6][3] = {"00", "90", "32", "35", "36", "33"};
    for (int i = 0; i < 16; ++i) {
      hex_digits[i] = static_cast<unsigned char>("0123456789ABCDEF"[i]);
      first_digit[i] = static_cast<unsigned char>(i < 6 ? codes[i][0] : '0');
      second_digit[i] = static_cast<unsigned char>(i < 6 ? codes[i][1] : '0');
      lane_bit[i] = static_cast<unsigned char>(1u << (i % 8));
      lane_byte[i] = static_cast<unsigned char>(i / 8);
      lane_byte_of_two[i] = static_cast<unsigned char>(i / 8);
      lane_byte_of_two[16 + i] = static_cast<unsigned char>(2 + i / 8);
      const int byte = i << 4 | 1;  // of the nibble, and none of the three
      class_of_high_nibble[i] = byte < 0x20                    ? colour_control
                                : byte < 0x7F                  ? colour_ascii
                                : byte >= 0xA1 && byte <= 0xDF ? colour_character
                                                               : colour_other;
    }
  }
};
inline constexpr Constants constants;

// For AVX-512: a line laid out with every sequence in place, in four
// 64-byte pieces picked from two tables of 64 bytes, out of which one
// compress keeps the sequences whose colour changes. The first table holds
// the colour digits of each byte (first and second) and its hex digits
// (high and low), 16 bytes each; the second the column's cells and the
// fixed bytes below, the seventeenth cell among them.
enum PieceSource : unsigned char {
  first_digit_of = 0,
  second_digit_of = 16,
  high_digit_of = 32,
  low_digit_of = 48,
  cell_of = 64,
  escape_byte = 80,
  bracket_byte,
  final_byte,
  space_byte,
  cr_byte,
  lf_byte,
  reset_digit,
  seventeenth_cell,
};
inline constexpr unsigned char fixed_bytes[16] = {0x1B, '[', 'm', ' ', '\r', '\n', '0'};

// Hex slots: per byte 8 bytes, a sequence (5), its pair and the space.
// Cells: per byte 6, a sequence and the cell; the first piece begins with
// the two spaces before the column, the second ends with the seventeenth
// cell and the end of the line.
struct LinePieces {
  alignas(64) unsigned char slots[2][64];
  alignas(64) unsigned char cells[2][64];
  // The first table from the classes (twice) and the nibbles.
  alignas(64) unsigned char digit_tables[64];
  constexpr LinePieces() : slots(), cells(), digit_tables() {
    for (int i = 0; i < 16; ++i) {
      digit_tables[first_digit_of + i] = constants.first_digit[i];
      digit_tables[second_digit_of + i] = constants.second_digit[i];
      digit_tables[high_digit_of + i] = constants.hex_digits[i];
      digit_tables[low_digit_of + i] = constants.hex_digits[i];
    }
    for (int half = 0; half < 2; ++half) {
      for (int i = 0; i < 64; ++i) slots[half][i] = cells[half][i] = space_byte;
      for (int k = 0; k < 8; ++k) {
        const auto b = static_cast<unsigned char>(8 * half + k);
        const unsigned char slot[8] = {escape_byte,
                                       bracket_byte,
                                       static_cast<unsigned char>(first_digit_of + b),
                                       static_cast<unsigned char>(second_digit_of + b),
                                       final_byte,
                                       static_cast<unsigned char>(high_digit_of + b),
                                       static_cast<unsigned char>(low_digit_of + b),
                                       space_byte};
        for (int j = 0; j < 8; ++j) slots[half][8 * k + j] = slot[j];
        const int at = 6 * k + (half == 0 ? 2 : 0);
        for (int j = 0; j < 5; ++j) cells[half][at + j] = slot[j];
        cells[half][at + 5] = static_cast<unsigned char>(cell_of + b);
      }
    }
    const unsigned char end[8] = {seventeenth_cell, space_byte, escape_byte, bracket_byte,
                                  reset_digit,      final_byte, cr_byte,     lf_byte};
    for (int j = 0; j < 8; ++j) cells[1][48 + j] = end[j];
  }
};
inline constexpr LinePieces line_pieces;

}  // namespace

// SSE2, which every x86-64 processor has, finds the classes and the column
// the same way, and stores the sequences one by one.
namespace sse2_colour {
#define HEXORIUM_COLOUR_SHUFFLE 0
#define HEXORIUM_COLOUR_AVX2 0
#include "colour_lines_shuffle-inl.h"
#undef HEXORIUM_COLOUR_AVX2
#undef HEXORIUM_COLOUR_SHUFFLE
}  // namespace sse2_colour

HEXORIUM_TARGET_BEGIN("ssse3")
namespace ssse3_colour {
#define HEXORIUM_COLOUR_SHUFFLE 1
#define HEXORIUM_COLOUR_AVX2 0
#include "colour_lines_shuffle-inl.h"
#undef HEXORIUM_COLOUR_AVX2
#undef HEXORIUM_COLOUR_SHUFFLE
}  // namespace ssse3_colour
HEXORIUM_TARGET_END

#if HEXORIUM_AVX_BUILDS
// The same with the three-operand forms of AVX, which need no copies of
// the registers that a shuffle overwrites.
HEXORIUM_TARGET_BEGIN("avx2,bmi,bmi2")
namespace avx2_colour {
#define HEXORIUM_COLOUR_SHUFFLE 1
#define HEXORIUM_COLOUR_AVX2 1
#include "colour_lines_shuffle-inl.h"
#undef HEXORIUM_COLOUR_AVX2
#undef HEXORIUM_COLOUR_SHUFFLE
}  // namespace avx2_colour
HEXORIUM_TARGET_END

// The same classes and column; each line then in four pieces, laid out
// whole by byte permutes (VBMI) and squeezed by compresses (VBMI2).
HEXORIUM_TARGET_BEGIN("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2")
namespace avx512_colour {
#define HEXORIUM_COLOUR_SHUFFLE 1
#define HEXORIUM_COLOUR_AVX2 1
#define HEXORIUM_COLOUR_AVX512 1
#include "colour_lines_shuffle-inl.h"
#undef HEXORIUM_COLOUR_AVX512
#undef HEXORIUM_COLOUR_AVX2
#undef HEXORIUM_COLOUR_SHUFFLE
}  // namespace avx512_colour
HEXORIUM_TARGET_END
#endif

#endif
