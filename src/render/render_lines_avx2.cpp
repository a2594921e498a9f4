// The bulk renderer for processors with AVX2: two lines to a register, one
// in each 128-bit half, so that the in-half shuffles of the SSSE3 build
// serve two lines at once.
#include "render_lines_variants.h"

#if HEXORIUM_AVX_RENDERERS

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "render_lines_blocks.h"

#define AVX2_CODE __attribute__((target("avx2")))

namespace {

// The shuffle of each 16 columns of a line (see head_shuffle_index), the
// same in both 128-bit halves.
struct HeadShuffles {
  alignas(32) signed char index[4][32];
  constexpr HeadShuffles() : index() {
    for (int c = 0; c < 64; ++c) {
      index[c / 16][c % 16] = head_shuffle_index(c);
      index[c / 16][16 + c % 16] = head_shuffle_index(c);
    }
  }
};
constexpr HeadShuffles head_shuffles;

struct HeadTemplates {
  alignas(32) char bytes[4][32];
  constexpr HeadTemplates() : bytes() {
    for (int c = 0; c < 64; ++c) {
      bytes[c / 16][c % 16] = head_template.bytes[c];
      bytes[c / 16][16 + c % 16] = head_template.bytes[c];
    }
  }
};
constexpr HeadTemplates head_templates;

AVX2_CODE __m256i load_constant(const void* at) {
  return _mm256_load_si256(static_cast<const __m256i*>(at));
}

AVX2_CODE __m256i all_bytes(unsigned char value) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(repeated_bytes[value]));
}

AVX2_CODE __m256i select_bytes(__m256i mask, __m256i if_set, __m256i if_clear) {
  return _mm256_blendv_epi8(if_clear, if_set, mask);
}

// ---- Byte masks: FFh where the byte has the property -------------------------

AVX2_CODE __m256i bytes_in_range(__m256i x, unsigned char lo, unsigned char hi) {
  const __m256i offset = _mm256_sub_epi8(x, all_bytes(lo));
  const __m256i beyond = _mm256_subs_epu8(offset, all_bytes(static_cast<unsigned char>(hi - lo)));
  return _mm256_cmpeq_epi8(beyond, _mm256_setzero_si256());
}

// 81h to 9Fh and E0h to FCh: with bit 5 flipped, the one range A1h to DCh.
AVX2_CODE __m256i lead_bytes(__m256i x) {
  return bytes_in_range(_mm256_xor_si256(x, all_bytes(0x20)), 0xA1, 0xDC);
}

AVX2_CODE __m256i trail_bytes(__m256i x) {
  return _mm256_andnot_si256(_mm256_cmpeq_epi8(x, all_bytes(0x7F)), bytes_in_range(x, 0x40, 0xFC));
}

AVX2_CODE __m256i shown_alone(__m256i x) {
  const __m256i shown =
      _mm256_or_si256(bytes_in_range(x, 0x20, 0x7E), bytes_in_range(x, 0xA1, 0xDF));
  return select_bytes(shown, x, all_bytes('.'));
}

// ---- The JIS conversion, for JIS bytes -----------------------------------------

AVX2_CODE __m256i jis_first_bytes(__m256i j1) {
  const __m256i s1 = _mm256_add_epi8(_mm256_avg_epu8(j1, _mm256_setzero_si256()), all_bytes(0x70));
  const __m256i above =
      _mm256_cmpgt_epi8(_mm256_xor_si256(s1, all_bytes(0x80)), all_bytes(0x9F ^ 0x80));
  return _mm256_add_epi8(s1, _mm256_and_si256(above, all_bytes(0x40)));
}

AVX2_CODE __m256i jis_second_bytes_of(__m256i j2, __m256i j1) {
  const __m256i odd = _mm256_cmpeq_epi8(_mm256_and_si256(j1, all_bytes(1)), all_bytes(1));
  const __m256i from_60h = _mm256_cmpgt_epi8(j2, all_bytes(0x5F));
  const __m256i odd_add = _mm256_sub_epi8(all_bytes(0x1F), from_60h);
  return _mm256_add_epi8(j2, select_bytes(odd, odd_add, all_bytes(0x7E)));
}

// ---- A block: two registers of two lines each ------------------------------------

struct AvxBlock {
  __m256i half[2];
};

AVX2_CODE std::uint64_t block_bits(__m256i m0, __m256i m1) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m0))) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m1))) << 32;
}

AVX2_CODE std::uint64_t range_bits(const AvxBlock& block, unsigned char lo, unsigned char hi) {
  return block_bits(bytes_in_range(block.half[0], lo, hi), bytes_in_range(block.half[1], lo, hi));
}

AVX2_CODE BlockClasses classify_block(const AvxBlock& block, const BlockRules& rules) {
  BlockClasses classes{0, 0, 0, 0};
  if (rules.jis) {
    classes.begins = range_bits(block, 0x21, 0x7E);
    classes.ends = classes.begins;
    // Rows 29h to 2Bh convert to the half-width codes of the PC-98.
    if (rules.pc98) classes.spaces = range_bits(block, 0x29, 0x2B);
    return classes;
  }
  if (rules.no_gaiji) classes.hides = range_bits(block, 0xF0, 0xFC);
  if (rules.ascii_only) {
    // No pair but a gaiji pair hidden first, and none at all without /G.
    classes.begins = classes.hides;
    if (classes.begins == 0) return classes;
  } else {
    classes.begins = block_bits(lead_bytes(block.half[0]), lead_bytes(block.half[1]));
    if (rules.pc98) classes.spaces = range_bits(block, 0x85, 0x86);
  }
  classes.ends = block_bits(trail_bytes(block.half[0]), trail_bytes(block.half[1]));
  return classes;
}

// Bit k of `bits` (32 of them) as byte k of a mask.
AVX2_CODE __m256i expand_bits(std::uint32_t bits) {
  const __m256i spread =
      _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)),
                          _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                           2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i bit_of_lane =
      _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                       32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit_of_lane), bit_of_lane);
}

// The character columns of two lines, the seventeenth positions aside; a
// carried byte 0 shows a space.
AVX2_CODE __m256i blend_columns(__m256i x, const BlockColumns& columns, unsigned half,
                                const BlockRules& rules) {
  const auto part = [&](std::uint64_t mask) {
    return static_cast<std::uint32_t>(mask >> (32 * half));
  };
  const std::uint32_t firsts = part(columns.walk.starts);
  const std::uint32_t seconds = part(columns.walk.seconds);
  const __m256i pairs = expand_bits(firsts | seconds);
  __m256i column;
  if (rules.jis) {
    const __m256i converted = select_bytes(expand_bits(firsts), jis_first_bytes(x),
                                           jis_second_bytes_of(x, _mm256_bslli_epi128(x, 1)));
    column = select_bytes(pairs, converted, shown_alone(x));
  } else {
    column = select_bytes(pairs, x, shown_alone(x));
    if (rules.no_gaiji) {
      const std::uint64_t dotted = columns.hidden | columns.hidden << 1;
      column = select_bytes(expand_bits(part(dotted)), all_bytes('.'), column);
    }
  }
  const __m256i carried = expand_bits(seconds & 0x00010001u);
  return select_bytes(carried, all_bytes(' '), column);
}

// Columns 0 to 79 of two lines but the address, part j in the 16 columns
// from 16j; the first 16 positions of the character column in parts 3 and 4.
struct LineParts {
  __m256i part[5];
};

AVX2_CODE LineParts line_parts(__m256i x, __m256i column) {
  const __m256i digits =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hex_digits)));
  const __m256i low_nibbles = all_bytes(0x0F);
  const __m256i high =
      _mm256_shuffle_epi8(digits, _mm256_and_si256(_mm256_srli_epi16(x, 4), low_nibbles));
  const __m256i low = _mm256_shuffle_epi8(digits, _mm256_and_si256(x, low_nibbles));
  const __m256i first_half = _mm256_unpacklo_epi8(high, low);
  const __m256i second_half = _mm256_unpackhi_epi8(high, low);
  const __m256i sources[4] = {first_half, first_half,
                              _mm256_alignr_epi8(second_half, first_half, 15), second_half};
  LineParts parts;
  for (int j = 0; j < 4; ++j) {
    parts.part[j] =
        _mm256_or_si256(_mm256_shuffle_epi8(sources[j], load_constant(head_shuffles.index[j])),
                        load_constant(head_templates.bytes[j]));
  }
  parts.part[3] = _mm256_or_si256(parts.part[3], _mm256_bslli_epi128(column, 12));
  parts.part[4] = _mm256_bsrli_epi128(column, 4);
  return parts;
}

AVX2_CODE void put_low_parts(char* out, const LineParts& parts) {
  for (int j = 0; j < 5; ++j) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * j),
                     _mm256_castsi256_si128(parts.part[j]));
  }
}

AVX2_CODE void put_high_parts(char* out, const LineParts& parts) {
  for (int j = 0; j < 5; ++j) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * j),
                     _mm256_extracti128_si256(parts.part[j], 1));
  }
}

AVX2_CODE char* run_blocks(char* out, const unsigned char* data, unsigned lines,
                           ChunkState& chunk) {
  // A copy the compiler can keep in registers: the stores through `out`
  // might otherwise change it.
  ChunkState state = chunk;
  const BlockRules rules = state.rules;
  for (; lines > 0; data += block_bytes) {
    const unsigned in_block = lines < block_lines ? lines : block_lines;
    const AvxBlock block = {{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data)),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32))}};
    const BlockColumns columns =
        walk_block_columns(classify_block(block, rules), data[block_bytes], state);
    // Unrolled: each line has permutations of its own.
#pragma GCC unroll 2
    for (unsigned half = 0; half < 2; ++half) {
      if (2 * half >= in_block) break;
      const __m256i x = block.half[half];
      const LineParts parts = line_parts(x, blend_columns(x, columns, half, rules));
      const unsigned first = 2 * half;
      out = start_line(out, state);
      put_low_parts(out, parts);
      out = finish_line(out, data + 16 * first, columns, first, state);
      if (first + 1 < in_block) {
        out = start_line(out, state);
        put_high_parts(out, parts);
        out = finish_line(out, data + 16 * (first + 1), columns, first + 1, state);
      }
    }
    state.carry = carry_after(columns.walk, in_block);
    lines -= in_block;
  }
  chunk = state;
  return out;
}

}  // namespace

int render_lines_avx2(char* output, std::int32_t address, const unsigned char* data, int carry,
                      unsigned count) {
  return render_lines_in_blocks(run_blocks, output, address, data, carry, count);
}

#endif
