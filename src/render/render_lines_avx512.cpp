// The bulk renderer for processors with AVX-512 (BW and VBMI): a block of
// four lines is one register; the byte classes are mask registers; each line
// is permuted out of the block's hex digits and character columns in two
// steps, across the whole register.
#include "render_lines_variants.h"

#if HEXORIUM_AVX_RENDERERS

// g++ 12 takes the "undefined" lanes of its own AVX-512 intrinsics for
// uninitialised values (GCC bug 105593).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#include <cstdint>
#include <cstring>

#include "render_lines_blocks.h"

#define AVX512_CODE __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace {

// The permutations of line i of a block. `head` fills the hex area from the
// high digits (indices 0 to 63) and the low digits (64 to 127) of the block;
// the lanes that take no digit hold their fixed character instead, which
// the permutation keeps. `column_head` brings positions 0 to 3 of the
// line's column to columns 60 to 63. `tail` fills columns 64 to 79 from
// positions 4 to 15 of the column (indices 0 to 63) and from the line ends
// (64 on: a space, CR and LF at lanes 16i to 16i + 2, the seventeenth
// position at 16i + 15), one way for a line whose last pair crosses its
// end and one for the others.
struct LinePermutations {
  alignas(64) unsigned char head[block_lines][64];
  alignas(64) unsigned char column_head[block_lines][64];
  alignas(64) unsigned char tail[2][block_lines][64];  // [crossed][line]
  std::uint64_t digit_lanes;
  std::uint64_t column_lanes;
  constexpr LinePermutations() : head(), column_head(), tail(), digit_lanes(), column_lanes() {
    for (unsigned i = 0; i < block_lines; ++i) {
      for (int c = 0; c < 64; ++c) {
        const HeadColumn column = head_column(c);
        const auto byte = static_cast<unsigned char>(16 * i + column.index);
        switch (column.source) {
          case HeadSource::high_digit:
            head[i][c] = byte;
            break;
          case HeadSource::low_digit:
            head[i][c] = static_cast<unsigned char>(64 + byte);
            break;
          case HeadSource::fixed:
            head[i][c] = static_cast<unsigned char>(column.fixed);
            break;
          case HeadSource::column:
            column_head[i][c] = byte;
            break;
          case HeadSource::address:
            break;
        }
      }
      const auto end = static_cast<unsigned char>(64 + 16 * i);
      for (int c = 0; c < 16; ++c) {
        const auto position = static_cast<unsigned char>(16 * i + 4 + c);
        tail[0][i][c] =
            c < 12 ? position : static_cast<unsigned char>(end + (c - 12 < 3 ? c - 12 : 2));
        tail[1][i][c] = c < 12    ? position
                        : c == 12 ? static_cast<unsigned char>(end + 15)
                                  : static_cast<unsigned char>(end + c - 13);
      }
    }
    for (int c = 0; c < 64; ++c) {
      const HeadSource source = head_column(c).source;
      if (source == HeadSource::high_digit || source == HeadSource::low_digit)
        digit_lanes |= 1ull << c;
      if (source == HeadSource::column) column_lanes |= 1ull << c;
    }
  }
};
constexpr LinePermutations line_permutations;

// The digits four times over: a permutation reads only the low six bits of
// an index, so a byte and its upper nibble shifted down both find their
// digit without a mask.
struct DigitTable {
  alignas(64) char digits[64];
  constexpr DigitTable() : digits() {
    for (int i = 0; i < 64; ++i) digits[i] = hex_digits[i & 15];
  }
};
constexpr DigitTable digit_table;

AVX512_CODE __m512i load_constant(const void* at) {
  return _mm512_load_si512(at);
}

AVX512_CODE __m512i all_bytes(unsigned char value) {
  return _mm512_load_si512(repeated_bytes[value]);
}

AVX512_CODE std::uint64_t bytes_in_range(__m512i x, unsigned char lo, unsigned char hi) {
  return _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, all_bytes(lo)),
                                all_bytes(static_cast<unsigned char>(hi - lo)));
}

AVX512_CODE BlockClasses classify_block(__m512i x, const BlockRules& rules) {
  BlockClasses classes{0, 0, 0, 0};
  if (rules.jis) {
    classes.begins = bytes_in_range(x, 0x21, 0x7E);
    classes.ends = classes.begins;
    // Rows 29h to 2Bh convert to the half-width codes of the PC-98.
    if (rules.pc98) classes.spaces = bytes_in_range(x, 0x29, 0x2B);
    return classes;
  }
  if (rules.no_gaiji) classes.hides = bytes_in_range(x, 0xF0, 0xFC);
  if (rules.ascii_only) {
    // No pair but a gaiji pair hidden first, and none at all without /G.
    classes.begins = classes.hides;
    if (classes.begins == 0) return classes;
  } else {
    // 81h to 9Fh and E0h to FCh: with bit 5 flipped, the one range A1h to DCh.
    classes.begins = bytes_in_range(_mm512_xor_si512(x, all_bytes(0x20)), 0xA1, 0xDC);
    if (rules.pc98) classes.spaces = bytes_in_range(x, 0x85, 0x86);
  }
  classes.ends = bytes_in_range(x, 0x40, 0xFC) & ~_mm512_cmpeq_epi8_mask(x, all_bytes(0x7F));
  return classes;
}

// ---- The JIS conversion, for JIS bytes -----------------------------------------

AVX512_CODE __m512i jis_first_bytes(__m512i j1) {
  const __m512i s1 = _mm512_add_epi8(_mm512_avg_epu8(j1, _mm512_setzero_si512()), all_bytes(0x70));
  return _mm512_mask_add_epi8(s1, _mm512_cmpgt_epu8_mask(s1, all_bytes(0x9F)), s1, all_bytes(0x40));
}

AVX512_CODE __m512i jis_second_bytes_of(__m512i j2, __m512i j1) {
  const __mmask64 odd = _mm512_test_epi8_mask(j1, all_bytes(1));
  const __mmask64 from_60h = _mm512_cmpgt_epu8_mask(j2, all_bytes(0x5F));
  const __m512i add = _mm512_mask_blend_epi8(odd, all_bytes(0x7E), all_bytes(0x1F));
  return _mm512_add_epi8(j2, _mm512_mask_add_epi8(add, odd & from_60h, add, all_bytes(1)));
}

// The character columns of the four lines, the seventeenth positions aside;
// a carried byte 0 shows a space.
AVX512_CODE __m512i blend_columns(__m512i x, const BlockColumns& columns, const BlockRules& rules) {
  const std::uint64_t starts = columns.walk.starts;
  const std::uint64_t seconds = columns.walk.seconds;
  const std::uint64_t shows = bytes_in_range(x, 0x20, 0x7E) | bytes_in_range(x, 0xA1, 0xDF);
  const __m512i alone = _mm512_mask_blend_epi8(shows, all_bytes('.'), x);
  __m512i column;
  if (rules.jis) {
    // Within each line; byte 0 is never the second byte of a pair here.
    const __m512i converted = _mm512_mask_blend_epi8(
        starts, jis_second_bytes_of(x, _mm512_bslli_epi128(x, 1)), jis_first_bytes(x));
    column = _mm512_mask_blend_epi8(starts | seconds, alone, converted);
  } else {
    column = _mm512_mask_blend_epi8(starts | seconds, alone, x);
    column = _mm512_mask_blend_epi8(columns.hidden | columns.hidden << 1, column, all_bytes('.'));
  }
  return _mm512_mask_blend_epi8(seconds & block_line_starts, column, all_bytes(' '));
}

// Lanes 16i to 16i + 2: the line end of line i; lane 16i + 15: what its
// seventeenth position shows when the pair at byte 15 crosses, from the
// bytes one place further on.
AVX512_CODE __m512i line_ends(const unsigned char* data, __m512i x, const BlockColumns& columns,
                              const BlockRules& rules) {
  const __m512i next = _mm512_loadu_si512(data + 1);
  const __m512i seventeenth = rules.jis
                                  ? jis_second_bytes_of(next, x)
                                  : _mm512_mask_blend_epi8(columns.hidden, next, all_bytes('.'));
  const std::uint64_t end_lanes = 0x0007000700070007ull;
  return _mm512_mask_blend_epi8(end_lanes, seventeenth,
                                _mm512_set1_epi32(' ' | '\r' << 8 | '\n' << 16));
}

AVX512_CODE char* run_blocks(char* out, const unsigned char* data, unsigned lines,
                             ChunkState& chunk) {
  // A copy the compiler can keep in registers: the stores through `out`
  // might otherwise change it.
  ChunkState state = chunk;
  const BlockRules rules = state.rules;
  const __m512i digits = load_constant(digit_table.digits);
  for (; lines > 0; data += block_bytes) {
    const unsigned in_block = lines < block_lines ? lines : block_lines;
    const __m512i x = _mm512_loadu_si512(data);
    const BlockColumns columns =
        walk_block_columns(classify_block(x, rules), data[block_bytes], state);
    const __m512i column = blend_columns(x, columns, rules);
    const __m512i high = _mm512_permutexvar_epi8(_mm512_srli_epi16(x, 4), digits);
    const __m512i low = _mm512_permutexvar_epi8(x, digits);
    const __m512i ends = line_ends(data, x, columns, rules);
    // Unrolled: each line has permutations of its own.
#pragma GCC unroll 4
    for (unsigned i = 0; i < in_block; ++i) {
      out = start_line(out, state);
      __m512i head = _mm512_mask2_permutex2var_epi8(high, load_constant(line_permutations.head[i]),
                                                    line_permutations.digit_lanes, low);
      head = _mm512_mask_permutexvar_epi8(head, line_permutations.column_lanes,
                                          load_constant(line_permutations.column_head[i]), column);
      _mm512_storeu_si512(out, head);
      const unsigned crossed = line_bits(columns.walk.starts, i) >> 15;
      const __m512i tail =
          _mm512_permutex2var_epi8(column, load_constant(line_permutations.tail[crossed][i]), ends);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 64), _mm512_castsi512_si128(tail));
      out = finish_ended_line(out, data + 16 * i, columns, i, state);
    }
    state.carry = carry_after(columns.walk, in_block);
    lines -= in_block;
  }
  chunk = state;
  return out;
}

}  // namespace

int render_lines_avx512(char* output, std::int32_t address, const unsigned char* data, int carry,
                        unsigned count) {
  return render_lines_in_blocks(run_blocks, output, address, data, carry, count);
}

#endif
