// The bulk renderer for every x86-64 processor: the pairs of four lines at
// once from SSE2 byte masks, each column blended 16 bytes at a time, the hex
// digits from hex_pairs.
#include "render_lines_variants.h"

#if HEXORIUM_SSE_RENDERERS

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "render_lines_blocks.h"
#include "render_lines_sse2.h"

namespace {

// Bit i of the index set: byte i all ones.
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
constexpr LaneMasks lane_masks;

// Bit k of `bits` (16 of them) as byte k of a mask.
__m128i expand_bits(unsigned bits) {
  return _mm_set_epi64x(static_cast<long long>(lane_masks.of_bits[(bits >> 8) & 0xFF]),
                        static_cast<long long>(lane_masks.of_bits[bits & 0xFF]));
}

ColumnMasks column_masks(const BlockWalk& walk, std::uint64_t dotted, unsigned line,
                         const BlockRules& rules) {
  const unsigned firsts = line_bits(walk.starts, line);
  ColumnMasks masks{expand_bits(firsts | line_bits(walk.seconds, line)), _mm_setzero_si128(),
                    _mm_setzero_si128()};
  if (rules.jis) masks.firsts = expand_bits(firsts);
  if (rules.no_gaiji) masks.dotted = expand_bits(line_bits(dotted, line));
  return masks;
}

// Columns 0 to 63: the fixed characters, then the digits of each byte;
// the address and the column follow.
void put_head(char* out, const unsigned char* line) {
  std::memcpy(out, head_template.bytes, 64);
  for (int k = 0; k < 16; ++k) std::memcpy(out + 10 + 3 * k, hex_pairs + 2 * line[k], 2);
}

char* run_blocks(char* out, const unsigned char* data, unsigned lines, ChunkState& chunk) {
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
      put_head(out, data + 16 * i);
      const int carry_in = static_cast<int>(line_bits(columns.walk.seconds, i) & 1);
      const __m128i column = blend_column(
          block.line[i], column_masks(columns.walk, dotted, i, rules), carry_in, rules);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 60), column);
      out = finish_line(out, data + 16 * i, columns, i, state);
    }
    state.carry = carry_after(columns.walk, in_block);
    lines -= in_block;
  }
  chunk = state;
  return out;
}

}  // namespace

int render_lines_sse2(char* output, std::int32_t address, const unsigned char* data, int carry,
                      unsigned count) {
  return render_lines_in_blocks(run_blocks, output, address, data, carry, count);
}

#endif
