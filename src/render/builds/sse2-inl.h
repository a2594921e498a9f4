// The vector operations of the SSE2 build, one line to a register: those
// of the portable build, which the compiler lowers to SSE2 as they stand,
// and SSE2's own instructions where the portable form has no single one.
// Included inside the build's own namespace, after <immintrin.h> and
// portable-inl.h.

struct Sse2 : Portable {
  static __m128i raw(vec v) { return __m128i(v); }

  // From a table aligned to 64 bytes, so that an instruction without VEX
  // may take it as its operand.
  static vec constant(const void* at) {
    return vec(_mm_load_si128(static_cast<const __m128i*>(at)));
  }

  static vec average(vec a, vec b) { return vec(_mm_avg_epu8(raw(a), raw(b))); }
  template <int n>
  static vec shift_lanes_up(vec v) {
    return vec(_mm_slli_si128(raw(v), n));
  }
  template <int n>
  static vec shift_lanes_down(vec v) {
    return vec(_mm_srli_si128(raw(v), n));
  }

  static std::uint64_t bits(mask m) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(raw(m))) & 0xFFFFu;
  }
  // Bit 7 of each byte.
  static std::uint64_t top_bits(vec v) { return bits(v); }

  static vec low_words(std::uint64_t word) {
    return vec(_mm_cvtsi64_si128(static_cast<long long>(word)));
  }
  static mask expand(spread_bits word, unsigned reg) {
    const unsigned bits = static_cast<unsigned>(word >> (16 * reg));
    return vec(_mm_set_epi64x(static_cast<long long>(lane_masks.of_bits[(bits >> 8) & 0xFF]),
                              static_cast<long long>(lane_masks.of_bits[bits & 0xFF])));
  }
};
