// The vector operations of the AVX-512 build (F and BW), a block of four
// lines in one register, the masks in mask registers. Included inside the
// build's own namespace, after <immintrin.h>.

// The word indexes of Avx512::store_words_in_line_order(): word p of line l
// is word 8 l + p of the first register below p = 8, word 8 l + p - 8 of the
// second (32 on) from there.
struct WordOrder {
  alignas(64) std::uint16_t lines[2][32];
  constexpr WordOrder() : lines() {
    for (unsigned j = 0; j < 64; ++j) {
      const unsigned l = j / 16, p = j % 16;
      lines[j / 32][j % 32] = static_cast<std::uint16_t>(p < 8 ? 8 * l + p : 32 + 8 * l + p - 8);
    }
  }
};
inline constexpr WordOrder word_order;

struct Avx512 {
  using vec = __m512i;
  using mask = __mmask64;
  static constexpr unsigned lines = 4;
  static constexpr bool single_select = true;
  static constexpr bool byte_shuffle = true;
  // A UTF-8 line writes each 3-byte character's text as one word, and puts
  // back the byte behind it where no character begins: fewer instructions
  // and stores for each character, which this build runs faster for (the
  // AVX2 build, with half the lines to a register, does not).
  static constexpr bool whole_word_texts = true;

  static vec load(const void* at) { return _mm512_loadu_si512(at); }
  static vec constant(const void* at) { return _mm512_load_si512(at); }
  static void store_line(char* out, vec v, unsigned line) {
    auto* at = reinterpret_cast<__m128i*>(out);
    switch (line) {
      case 0:
        _mm_storeu_si128(at, _mm512_castsi512_si128(v));
        break;
      case 1:
        _mm_storeu_si128(at, _mm512_extracti32x4_epi32(v, 1));
        break;
      case 2:
        _mm_storeu_si128(at, _mm512_extracti32x4_epi32(v, 2));
        break;
      default:
        _mm_storeu_si128(at, _mm512_extracti32x4_epi32(v, 3));
        break;
    }
  }

  static void store(void* at, vec v) { _mm512_storeu_si512(at, v); }

  static vec add(vec a, vec b) { return _mm512_add_epi8(a, b); }
  static vec sub(vec a, vec b) { return _mm512_sub_epi8(a, b); }
  static vec average(vec a, vec b) { return _mm512_avg_epu8(a, b); }
  static vec and_(vec a, vec b) { return _mm512_and_si512(a, b); }
  static vec or_(vec a, vec b) { return _mm512_or_si512(a, b); }
  static vec xor_(vec a, vec b) { return _mm512_xor_si512(a, b); }
  static vec zero() { return _mm512_setzero_si512(); }
  template <int n>
  static vec shift_lanes_up(vec v) {
    return _mm512_bslli_epi128(v, n);
  }
  template <int n>
  static vec shift_lanes_down(vec v) {
    return _mm512_bsrli_epi128(v, n);
  }
  static vec shuffle(vec table, vec index) { return _mm512_shuffle_epi8(table, index); }
  static vec shift_right_bits4(vec v) { return _mm512_srli_epi16(v, 4); }
  // Each 16-bit lane's bits, n places.
  template <int n>
  static vec shift_words_left(vec v) {
    return _mm512_slli_epi16(v, n);
  }
  template <int n>
  static vec shift_words_right(vec v) {
    return _mm512_srli_epi16(v, n);
  }
  // The 16-bit words that interleave_low() (`low`) and interleave_high()
  // (`high`) give, each line's sixteen in lane order, the lines one behind
  // the other: two permutes and two stores instead of one store and a
  // 128-bit extract for each half of each line.
  static void store_words_in_line_order(std::uint16_t* out, vec low, vec high) {
    _mm512_storeu_si512(out, _mm512_permutex2var_epi16(low, constant(word_order.lines[0]), high));
    _mm512_storeu_si512(out + 32,
                        _mm512_permutex2var_epi16(low, constant(word_order.lines[1]), high));
  }
  static vec interleave_low(vec a, vec b) { return _mm512_unpacklo_epi8(a, b); }
  static vec interleave_high(vec a, vec b) { return _mm512_unpackhi_epi8(a, b); }
  template <int n>
  static vec join_lanes(vec high, vec low) {
    return _mm512_alignr_epi8(high, low, n);
  }

  static mask equal(vec a, vec b) { return _mm512_cmpeq_epi8_mask(a, b); }
  static mask at_most(vec a, vec b) { return _mm512_cmple_epu8_mask(a, b); }
  static mask both(mask a, mask b) { return a & b; }
  static mask either(mask a, mask b) { return a | b; }
  static mask but_not(mask a, mask b) { return a & ~b; }
  static vec select(mask m, vec if_set, vec if_clear) {
    return _mm512_mask_blend_epi8(m, if_clear, if_set);
  }
  static std::uint64_t bits(mask m) { return m; }

  static mask invert(mask m) { return ~m; }
  static mask mask_constant(const void* at) { return _mm512_movepi8_mask(constant(at)); }
  static std::uint64_t top_bits(vec v) { return _mm512_movepi8_mask(v); }

  static vec clear(mask m, vec v) { return _mm512_maskz_mov_epi8(~m, v); }
  static vec less_one(mask m, vec v) { return _mm512_mask_sub_epi8(v, m, v, _mm512_set1_epi8(1)); }

  static vec low_words(std::uint64_t word) {
    return _mm512_maskz_set1_epi64(0x55, static_cast<long long>(word));
  }

  using spread_bits = __mmask64;
  static spread_bits spread(std::uint64_t word) { return word; }
  static mask expand(spread_bits word, unsigned) { return word; }
};
