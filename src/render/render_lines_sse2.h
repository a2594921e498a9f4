// The 16-byte pieces of the SSE2 and SSSE3 builds of the bulk renderer:
// byte classes by range, the bytes as they show alone, the JIS conversion,
// and the blend of a character column. SSE2 only, so that any x86-64
// processor runs them and the SSSE3 build inlines them.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "render_lines_blocks.h"

// ---- Byte masks: FFh where the byte has the property -------------------------

inline __m128i all_bytes(unsigned char value) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(repeated_bytes[value]));
}

// One unsigned comparison: x - lo is at most hi - lo.
inline __m128i bytes_in_range(__m128i x, unsigned char lo, unsigned char hi) {
  const __m128i offset = _mm_sub_epi8(x, all_bytes(lo));
  const __m128i beyond = _mm_subs_epu8(offset, all_bytes(static_cast<unsigned char>(hi - lo)));
  return _mm_cmpeq_epi8(beyond, _mm_setzero_si128());
}

// 81h to 9Fh and E0h to FCh: with bit 5 flipped, the one range A1h to DCh.
inline __m128i lead_bytes(__m128i x) {
  return bytes_in_range(_mm_xor_si128(x, all_bytes(0x20)), 0xA1, 0xDC);
}

inline __m128i trail_bytes(__m128i x) {
  return _mm_andnot_si128(_mm_cmpeq_epi8(x, all_bytes(0x7F)), bytes_in_range(x, 0x40, 0xFC));
}

// Each byte as it shows when judged alone.
inline __m128i shown_alone(__m128i x) {
  const __m128i shown = _mm_or_si128(bytes_in_range(x, 0x20, 0x7E), bytes_in_range(x, 0xA1, 0xDF));
  return _mm_or_si128(_mm_and_si128(shown, x), _mm_andnot_si128(shown, all_bytes('.')));
}

inline __m128i select_bytes(__m128i mask, __m128i if_set, __m128i if_clear) {
  return _mm_or_si128(_mm_and_si128(mask, if_set), _mm_andnot_si128(mask, if_clear));
}

// ---- The JIS conversion, for JIS bytes; other lanes give what they give ------

inline __m128i jis_first_bytes(__m128i j1) {
  // (j1 + 1) / 2 + 70h, and 40h more above 9Fh (signed after flipping bit 7).
  const __m128i s1 = _mm_add_epi8(_mm_avg_epu8(j1, _mm_setzero_si128()), all_bytes(0x70));
  const __m128i above = _mm_cmpgt_epi8(_mm_xor_si128(s1, all_bytes(0x80)), all_bytes(0x9F ^ 0x80));
  return _mm_add_epi8(s1, _mm_and_si128(above, all_bytes(0x40)));
}

// `j1` holds the first JIS byte of each lane's pair: odd rows add 1Fh (20h
// from 60h on, so that 7Fh is skipped), even rows 7Eh.
inline __m128i jis_second_bytes_of(__m128i j2, __m128i j1) {
  const __m128i odd = _mm_cmpeq_epi8(_mm_and_si128(j1, all_bytes(1)), all_bytes(1));
  const __m128i from_60h = _mm_cmpgt_epi8(j2, all_bytes(0x5F));
  const __m128i odd_add = _mm_sub_epi8(all_bytes(0x1F), from_60h);
  return _mm_add_epi8(j2, select_bytes(odd, odd_add, all_bytes(0x7E)));
}

// ---- A block of four lines -----------------------------------------------------

struct SseBlock {
  __m128i line[block_lines];
};

inline SseBlock load_sse_block(const unsigned char* data) {
  SseBlock block;
  for (unsigned i = 0; i < block_lines; ++i) {
    block.line[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i));
  }
  return block;
}

inline std::uint64_t block_bits(__m128i m0, __m128i m1, __m128i m2, __m128i m3) {
  const auto bits = [](__m128i m) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)) & 0xFFFFu);
  };
  return bits(m0) | bits(m1) << 16 | bits(m2) << 32 | bits(m3) << 48;
}

template <class Test>
std::uint64_t block_mask(const SseBlock& block, Test test) {
  return block_bits(test(block.line[0]), test(block.line[1]), test(block.line[2]),
                    test(block.line[3]));
}

inline BlockClasses classify_sse_block(const SseBlock& block, const BlockRules& rules) {
  BlockClasses classes{0, 0, 0, 0};
  if (rules.jis) {
    classes.begins = block_mask(block, [](__m128i x) { return bytes_in_range(x, 0x21, 0x7E); });
    classes.ends = classes.begins;
    // Rows 29h to 2Bh convert to the half-width codes of the PC-98.
    if (rules.pc98)
      classes.spaces = block_mask(block, [](__m128i x) { return bytes_in_range(x, 0x29, 0x2B); });
    return classes;
  }
  if (rules.no_gaiji)
    classes.hides = block_mask(block, [](__m128i x) { return bytes_in_range(x, 0xF0, 0xFC); });
  if (rules.ascii_only) {
    // No pair but a gaiji pair hidden first, and none at all without /G.
    classes.begins = classes.hides;
    if (classes.begins == 0) return classes;
  } else {
    classes.begins = block_mask(block, [](__m128i x) { return lead_bytes(x); });
    if (rules.pc98)
      classes.spaces = block_mask(block, [](__m128i x) { return bytes_in_range(x, 0x85, 0x86); });
  }
  classes.ends = block_mask(block, [](__m128i x) { return trail_bytes(x); });
  return classes;
}

// The positions of a line's column as byte masks: bytes of pairs, first
// bytes of pairs (needed under /J only) and bytes of hidden pairs (under /G
// only), made from the bits of the walk by the build's own means.
struct ColumnMasks {
  __m128i pairs;
  __m128i firsts;
  __m128i dotted;
};

// The character column of a line as 16 bytes, the seventeenth position
// aside. A carried byte 0 shows a space.
inline __m128i blend_column(__m128i x, const ColumnMasks& masks, int carry_in,
                            const BlockRules& rules) {
  __m128i column;
  if (rules.jis) {
    const __m128i converted = select_bytes(masks.firsts, jis_first_bytes(x),
                                           jis_second_bytes_of(x, _mm_slli_si128(x, 1)));
    column = select_bytes(masks.pairs, converted, shown_alone(x));
  } else {
    column = select_bytes(masks.pairs, x, shown_alone(x));
    if (rules.no_gaiji) column = select_bytes(masks.dotted, all_bytes('.'), column);
  }
  const __m128i carried = _mm_cvtsi32_si128(-carry_in & 0xFF);
  return select_bytes(carried, all_bytes(' '), column);
}
