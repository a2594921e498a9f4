// The vector operations of the AVX2 build, two lines to a register, one in
// each 128-bit half, so that the in-half shuffles serve two lines at once.
// Included inside the build's own namespace, after <immintrin.h>.

struct Avx2 {
  using vec = __m256i;
  using mask = __m256i;  // FFh in each lane where the test holds
  static constexpr unsigned lines = 2;
  static constexpr bool single_select = true;
  static constexpr bool byte_shuffle = true;
  static constexpr bool whole_word_texts = false;

  static vec load(const void* at) { return _mm256_loadu_si256(static_cast<const __m256i*>(at)); }
  // Needs an address aligned to 32 bytes and faults on any other; load() takes any address.
  static vec constant(const void* at) { return _mm256_load_si256(static_cast<const __m256i*>(at)); }
  // Writes 16 bytes, whatever the alignment of out.
  static void store_line(char* out, vec v, unsigned line) {
    if (line == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(v));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_extracti128_si256(v, 1));
    }
  }

  static vec add(vec a, vec b) { return _mm256_add_epi8(a, b); }
  static vec sub(vec a, vec b) { return _mm256_sub_epi8(a, b); }
  // Rounds up: 3 and 4 give 4.
  static vec average(vec a, vec b) { return _mm256_avg_epu8(a, b); }
  static vec and_(vec a, vec b) { return _mm256_and_si256(a, b); }
  static vec or_(vec a, vec b) { return _mm256_or_si256(a, b); }
  static vec xor_(vec a, vec b) { return _mm256_xor_si256(a, b); }
  static vec zero() { return _mm256_setzero_si256(); }
  template <int n>
  static vec shift_lanes_up(vec v) {
    // The shift stays within each 128-bit half: zeros come in, and no byte crosses from one line
    // to the other.
    return _mm256_bslli_epi128(v, n);
  }
  template <int n>
  static vec shift_lanes_down(vec v) {
    return _mm256_bsrli_epi128(v, n);
  }
  // An index byte with its top bit set gives 0; otherwise its low four bits pick from the table's
  // same half.
  static vec shuffle(vec table, vec index) { return _mm256_shuffle_epi8(table, index); }
  // Shifts 16-bit units, so bits of the upper byte enter the lower one: ABCDh becomes 0ABCh. A
  // caller wanting the high nibble of each byte must mask with 0Fh.
  static vec shift_right_bits4(vec v) { return _mm256_srli_epi16(v, 4); }
  // Each 16-bit lane's bits, n places.
  template <int n>
  static vec shift_words_left(vec v) {
    return _mm256_slli_epi16(v, n);
  }
  template <int n>
  static vec shift_words_right(vec v) {
    return _mm256_srli_epi16(v, n);
  }
  static vec interleave_low(vec a, vec b) { return _mm256_unpacklo_epi8(a, b); }
  static vec interleave_high(vec a, vec b) { return _mm256_unpackhi_epi8(a, b); }
  template <int n>
  static vec join_lanes(vec high, vec low) {
    // In each half, bytes n to n + 15 of low followed by high: with n = 15, the last byte of low
    // and then the first 15 of high.
    return _mm256_alignr_epi8(high, low, n);
  }

  static mask equal(vec a, vec b) { return _mm256_cmpeq_epi8(a, b); }
  // AVX2 compares bytes only as signed, which would put 80h below 0; the unsigned minimum equals a
  // exactly when a <= b.
  static mask at_most(vec a, vec b) { return _mm256_cmpeq_epi8(_mm256_min_epu8(a, b), a); }
  static mask both(mask a, mask b) { return _mm256_and_si256(a, b); }
  static mask either(mask a, mask b) { return _mm256_or_si256(a, b); }
  // The intrinsic inverts its first operand, hence the swapped order.
  static mask but_not(mask a, mask b) { return _mm256_andnot_si256(b, a); }
  static vec select(mask m, vec if_set, vec if_clear) {
    return _mm256_blendv_epi8(if_clear, if_set, m);
  }
  // The cast to 32 bits comes first: widened straight from int, a set lane 31 would fill the upper
  // 32 bits with ones.
  static std::uint64_t bits(mask m) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(m)); }

  static mask invert(mask m) { return _mm256_xor_si256(m, _mm256_cmpeq_epi8(m, m)); }
  static mask mask_constant(const void* at) { return constant(at); }
  static std::uint64_t top_bits(vec v) { return bits(v); }

  static vec clear(mask m, vec v) { return _mm256_andnot_si256(m, v); }
  // A set lane is FFh, that is -1, so adding the mask takes one away there; 0 wraps to FFh.
  static vec less_one(mask m, vec v) { return _mm256_add_epi8(v, m); }

  static vec low_words(std::uint64_t word) {
    const auto w = static_cast<long long>(word);
    return _mm256_setr_epi64x(w, 0, w, 0);
  }

  using spread_bits = __m256i;
  static spread_bits spread(std::uint64_t word) {
    // The word is repeated in both halves, because the shuffle in expand() cannot reach across
    // them.
    return _mm256_set1_epi64x(static_cast<long long>(word));
  }
  static mask expand(spread_bits word, unsigned reg) {
    const vec bit = constant(lane_constants.bit_of_byte);
    const vec byte = _mm256_shuffle_epi8(word, constant(lane_constants.bit_byte + 32 * reg));
    // Comparing with the bit itself, not with zero, gives FFh where the bit is set, with no
    // inversion needed.
    return _mm256_cmpeq_epi8(_mm256_and_si256(byte, bit), bit);
  }
};
