// The vector operations of the SSSE3 build: those of SSE2 and the byte
// shuffle. Included inside the build's own namespace, after <immintrin.h>
// and sse2-inl.h.

struct Ssse3 : Sse2 {
  static constexpr bool byte_shuffle = true;
  static constexpr bool whole_word_texts = false;

  static vec shuffle(vec table, vec index) { return vec(_mm_shuffle_epi8(raw(table), raw(index))); }
  static vec shift_right_bits4(vec v) { return vec(_mm_srli_epi16(raw(v), 4)); }
  // Each 16-bit lane's bits, n places.
  template <int n>
  static vec shift_words_left(vec v) {
    return vec(_mm_slli_epi16(raw(v), n));
  }
  template <int n>
  static vec shift_words_right(vec v) {
    return vec(_mm_srli_epi16(raw(v), n));
  }
  static vec interleave_low(vec a, vec b) { return vec(_mm_unpacklo_epi8(raw(a), raw(b))); }
  static vec interleave_high(vec a, vec b) { return vec(_mm_unpackhi_epi8(raw(a), raw(b))); }
  // Lanes n to 15 of `low`, then lanes 0 to n - 1 of `high`, in each line.
  template <int n>
  static vec join_lanes(vec high, vec low) {
    return vec(_mm_alignr_epi8(raw(high), raw(low), n));
  }

  using spread_bits = vec;
  static spread_bits spread(std::uint64_t word) { return low_words(word); }
  static mask expand(spread_bits word, unsigned reg) {
    const vec bit = constant(lane_constants.bit_of_byte);
    const vec byte = shuffle(word, load(lane_constants.bit_byte + 16 * reg));
    return equal(byte & bit, bit);
  }
};
