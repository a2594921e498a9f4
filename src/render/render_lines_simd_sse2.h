// The vector operations of the SSE2 build, one line to a register. Included
// inside the build's own namespace, after <immintrin.h>.

struct Sse2 {
  using vec = __m128i;
  using mask = __m128i;  // FFh in each lane where the test holds
  static constexpr unsigned lines = 1;
  static constexpr bool single_select = false;  // select() takes three operations
  static constexpr bool byte_shuffle = false;

  static vec load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }
  // From a table aligned to 64 bytes.
  static vec constant(const void* at) { return _mm_load_si128(static_cast<const __m128i*>(at)); }
  static void store_line(char* out, vec v, unsigned) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
  }
  // Lanes 0 to 3 of the line.
  static void store_line_word(char* out, vec v, unsigned) {
    const int word = _mm_cvtsi128_si32(v);
    std::memcpy(out, &word, 4);
  }

  static vec add(vec a, vec b) { return _mm_add_epi8(a, b); }
  static vec sub(vec a, vec b) { return _mm_sub_epi8(a, b); }
  static vec average(vec a, vec b) { return _mm_avg_epu8(a, b); }
  static vec and_(vec a, vec b) { return _mm_and_si128(a, b); }
  static vec or_(vec a, vec b) { return _mm_or_si128(a, b); }
  static vec xor_(vec a, vec b) { return _mm_xor_si128(a, b); }
  static vec zero() { return _mm_setzero_si128(); }
  template <int n>
  static vec shift_lanes_up(vec v) {  // lane i to lane i + n within each line
    return _mm_slli_si128(v, n);
  }
  template <int n>
  static vec shift_lanes_down(vec v) {
    return _mm_srli_si128(v, n);
  }

  static mask equal(vec a, vec b) { return _mm_cmpeq_epi8(a, b); }
  // Unsigned a <= b.
  static mask at_most(vec a, vec b) { return _mm_cmpeq_epi8(_mm_min_epu8(a, b), a); }
  static mask both(mask a, mask b) { return _mm_and_si128(a, b); }
  static mask either(mask a, mask b) { return _mm_or_si128(a, b); }
  static mask but_not(mask a, mask b) { return _mm_andnot_si128(b, a); }
  static vec select(mask m, vec if_set, vec if_clear) {
    return _mm_or_si128(_mm_and_si128(m, if_set), _mm_andnot_si128(m, if_clear));
  }
  static std::uint64_t bits(mask m) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(m)) & 0xFFFFu;
  }

  // Bits of a block's word as masks, register by register.
  static mask invert(mask m) { return _mm_xor_si128(m, _mm_cmpeq_epi8(m, m)); }
  // A mask given as bytes of 00h and FFh, from a table aligned to 64 bytes.
  static mask mask_constant(const void* at) { return constant(at); }
  // Bit 7 of each byte.
  static std::uint64_t top_bits(vec v) { return bits(v); }

  // `v` where the mask is clear, 00h where it is set.
  static vec clear(mask m, vec v) { return _mm_andnot_si128(m, v); }
  // `v` less 1 where the mask is set (a set lane is -1).
  static vec less_one(mask m, vec v) { return _mm_add_epi8(v, m); }

  // The word in lanes 0 to 7 of every line, 00h in lanes 8 to 15.
  static vec low_words(std::uint64_t word) {
    return _mm_cvtsi64_si128(static_cast<long long>(word));
  }

  using spread_bits = std::uint64_t;
  static spread_bits spread(std::uint64_t word) { return word; }
  static mask expand(spread_bits word, unsigned reg) {
    const unsigned bits = static_cast<unsigned>(word >> (16 * reg));
    return _mm_set_epi64x(static_cast<long long>(lane_masks.of_bits[(bits >> 8) & 0xFF]),
                          static_cast<long long>(lane_masks.of_bits[bits & 0xFF]));
  }
};
