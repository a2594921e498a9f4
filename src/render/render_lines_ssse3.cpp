// The bulk renderer for processors with SSSE3: as the SSE2 build, but the
// hex digits come from a 16-entry byte shuffle, and each line's first 80
// columns are shuffled into place 16 at a time.
#include "render_lines_variants.h"

#if HEXORIUM_SSE_RENDERERS

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "render_lines_blocks.h"
#include "render_lines_sse2.h"

#define SSSE3_CODE __attribute__((target("ssse3")))

namespace {

// The shuffle of each 16 columns of a line (see head_shuffle_index).
struct HeadShuffles {
  alignas(16) signed char index[4][16];
  constexpr HeadShuffles() : index() {
    for (int c = 0; c < 64; ++c) index[c / 16][c % 16] = head_shuffle_index(c);
  }
};
constexpr HeadShuffles head_shuffles;

SSSE3_CODE __m128i load_constant(const void* at) {
  return _mm_load_si128(static_cast<const __m128i*>(at));
}

// Bit k of `bits` (16 of them) as byte k of a mask.
SSSE3_CODE __m128i expand_bits(unsigned bits) {
  const __m128i spread =
      _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(bits)),
                       _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
  const __m128i bit_of_lane =
      _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  return _mm_cmpeq_epi8(_mm_and_si128(spread, bit_of_lane), bit_of_lane);
}

SSSE3_CODE ColumnMasks column_masks(const BlockWalk& walk, std::uint64_t dotted, unsigned line,
                                    const BlockRules& rules) {
  const unsigned firsts = line_bits(walk.starts, line);
  ColumnMasks masks{expand_bits(firsts | line_bits(walk.seconds, line)), _mm_setzero_si128(),
                    _mm_setzero_si128()};
  if (rules.jis) masks.firsts = expand_bits(firsts);
  if (rules.no_gaiji) masks.dotted = expand_bits(line_bits(dotted, line));
  return masks;
}

// Columns 0 to 79 of a line but the address: the hex area, the fixed
// characters and the first 16 positions of the character column.
SSSE3_CODE void put_line_columns(char* out, __m128i x, __m128i column) {
  const __m128i digits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hex_digits));
  const __m128i low_nibbles = all_bytes(0x0F);
  const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(x, 4), low_nibbles));
  const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(x, low_nibbles));
  const __m128i first_half = _mm_unpacklo_epi8(high, low);
  const __m128i second_half = _mm_unpackhi_epi8(high, low);
  const __m128i middle = _mm_alignr_epi8(second_half, first_half, 15);
  const __m128i parts[4] = {first_half, first_half, middle, second_half};
  __m128i* at = reinterpret_cast<__m128i*>(out);
  for (int j = 0; j < 3; ++j) {
    _mm_storeu_si128(at + j,
                     _mm_or_si128(_mm_shuffle_epi8(parts[j], load_constant(head_shuffles.index[j])),
                                  load_constant(head_template.bytes + 16 * j)));
  }
  const __m128i last =
      _mm_or_si128(_mm_shuffle_epi8(parts[3], load_constant(head_shuffles.index[3])),
                   load_constant(head_template.bytes + 48));
  _mm_storeu_si128(at + 3, _mm_or_si128(last, _mm_slli_si128(column, 12)));
  _mm_storeu_si128(at + 4, _mm_srli_si128(column, 4));
}

SSSE3_CODE char* run_blocks(char* out, const unsigned char* data, unsigned lines,
                            ChunkState& chunk) {
  // A copy the compiler can keep in registers: the stores through `out`
  // might otherwise change it.
  ChunkState state = chunk;
  const BlockRules rules = state.rules;
  for (; lines > 0; data += block_bytes) {
    const unsigned in_block = lines < block_lines ? lines : block_lines;
    const SseBlock block = load_sse_block(data);
    const BlockColumns columns =
        walk_block_columns(classify_sse_block(block, rules), data[block_bytes], state);
    const std::uint64_t dotted = columns.hidden | columns.hidden << 1;
    // Unrolled: each line has permutations of its own.
#pragma GCC unroll 4
    for (unsigned i = 0; i < in_block; ++i) {
      out = start_line(out, state);
      const int carry_in = static_cast<int>(line_bits(columns.walk.seconds, i) & 1);
      const __m128i column = blend_column(
          block.line[i], column_masks(columns.walk, dotted, i, rules), carry_in, rules);
      put_line_columns(out, block.line[i], column);
      out = finish_line(out, data + 16 * i, columns, i, state);
    }
    state.carry = carry_after(columns.walk, in_block);
    lines -= in_block;
  }
  chunk = state;
  return out;
}

}  // namespace

int render_lines_ssse3(char* output, std::int32_t address, const unsigned char* data, int carry,
                       unsigned count) {
  return render_lines_in_blocks(run_blocks, output, address, data, carry, count);
}

#endif
