// The vector operations of the SSSE3 build: those of SSE2 and the byte
// shuffle. Included inside the build's own namespace, after <immintrin.h>
// and render_lines_simd_sse2.h.

struct Ssse3 : Sse2 {
  static constexpr bool byte_shuffle = true;

  static vec shuffle(vec table, vec index) { return _mm_shuffle_epi8(table, index); }
  static vec shift_right_bits4(vec v) { return _mm_srli_epi16(v, 4); }
  static vec interleave_low(vec a, vec b) { return _mm_unpacklo_epi8(a, b); }
  static vec interleave_high(vec a, vec b) { return _mm_unpackhi_epi8(a, b); }
  // Lanes n to 15 of `low`, then lanes 0 to n - 1 of `high`, in each line.
  template <int n>
  static vec join_lanes(vec high, vec low) {
    return _mm_alignr_epi8(high, low, n);
  }

  using spread_bits = __m128i;
  static spread_bits spread(std::uint64_t word) {
    return _mm_cvtsi64_si128(static_cast<long long>(word));
  }
  static mask expand(spread_bits word, unsigned reg) {
    const vec bit = constant(lane_constants.bit_of_byte);
    const vec byte = _mm_shuffle_epi8(word, load(lane_constants.bit_byte + 16 * reg));
    return _mm_cmpeq_epi8(_mm_and_si128(byte, bit), bit);
  }
};
