// The vector operations of the NEON build (Advanced SIMD, part of every
// AArch64 processor), one line to a register: table lookups for the byte
// shuffle, bit selects, and the bits of a mask gathered by weighted sums.
// Included inside the build's own namespace, after <arm_neon.h>.

// Bit i of a byte for lane i of each half: a mask ANDed with it sums to the
// half's bits.
alignas(16) inline constexpr unsigned char lane_weights[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                               1, 2, 4, 8, 16, 32, 64, 128};

struct Neon {
  using vec = uint8x16_t;
  using mask = uint8x16_t;  // FFh in each lane where the test holds
  static constexpr unsigned lines = 1;
  static constexpr bool single_select = true;
  static constexpr bool byte_shuffle = true;
  static constexpr bool whole_word_texts = false;

  static vec load(const void* at) { return vld1q_u8(static_cast<const std::uint8_t*>(at)); }
  static vec constant(const void* at) { return load(at); }
  static void store_line(char* out, vec v, unsigned) {
    vst1q_u8(reinterpret_cast<std::uint8_t*>(out), v);
  }

  static vec add(vec a, vec b) { return vaddq_u8(a, b); }
  static vec sub(vec a, vec b) { return vsubq_u8(a, b); }
  // Rounded up, as the JIS conversion asks.
  static vec average(vec a, vec b) { return vrhaddq_u8(a, b); }
  static vec and_(vec a, vec b) { return vandq_u8(a, b); }
  static vec or_(vec a, vec b) { return vorrq_u8(a, b); }
  static vec xor_(vec a, vec b) { return veorq_u8(a, b); }
  static vec zero() { return vdupq_n_u8(0); }
  // Lane i to lane i + n (up) or i - n (down), 00h shifted in.
  template <int n>
  static vec shift_lanes_up(vec v) {
    return vextq_u8(zero(), v, 16 - n);
  }
  template <int n>
  static vec shift_lanes_down(vec v) {
    return vextq_u8(v, zero(), n);
  }
  // Every index the kernel uses is below 16 or has bit 7 set (00h), where
  // the lookup and the x86 byte shuffle agree.
  static vec shuffle(vec table, vec index) { return vqtbl1q_u8(table, index); }
  // Each use keeps only the low nibble, so a shift of bytes serves.
  static vec shift_right_bits4(vec v) { return vshrq_n_u8(v, 4); }
  // Each 16-bit lane's bits, n places (lane order is byte order here).
  template <int n>
  static vec shift_words_left(vec v) {
    return vreinterpretq_u8_u16(vshlq_n_u16(vreinterpretq_u16_u8(v), n));
  }
  template <int n>
  static vec shift_words_right(vec v) {
    return vreinterpretq_u8_u16(vshrq_n_u16(vreinterpretq_u16_u8(v), n));
  }
  static vec interleave_low(vec a, vec b) { return vzip1q_u8(a, b); }
  static vec interleave_high(vec a, vec b) { return vzip2q_u8(a, b); }
  // Lanes n to 15 of `low`, then lanes 0 to n - 1 of `high`.
  template <int n>
  static vec join_lanes(vec high, vec low) {
    return vextq_u8(low, high, n);
  }

  static mask equal(vec a, vec b) { return vceqq_u8(a, b); }
  static mask at_most(vec a, vec b) { return vcleq_u8(a, b); }
  static mask both(mask a, mask b) { return vandq_u8(a, b); }
  static mask either(mask a, mask b) { return vorrq_u8(a, b); }
  static mask but_not(mask a, mask b) { return vbicq_u8(a, b); }
  static vec select(mask m, vec if_set, vec if_clear) { return vbslq_u8(m, if_set, if_clear); }
  static std::uint64_t bits(mask m) {
    const vec weighted = vandq_u8(m, load(lane_weights));
    return vaddv_u8(vget_low_u8(weighted)) | unsigned{vaddv_u8(vget_high_u8(weighted))} << 8;
  }

  static mask invert(mask m) { return vmvnq_u8(m); }
  static mask mask_constant(const void* at) { return constant(at); }
  // Bit 7 of each byte.
  static std::uint64_t top_bits(vec v) {
    return bits(vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(v), 7)));
  }

  static vec clear(mask m, vec v) { return vbicq_u8(v, m); }
  static vec less_one(mask m, vec v) { return vaddq_u8(v, m); }

  // The word in lanes 0 to 7, byte i from bits 8i to 8i + 7, 00h in lanes
  // 8 to 15.
  static vec low_words(std::uint64_t word) { return vcombine_u8(vcreate_u8(word), vdup_n_u8(0)); }

  // Bit g of the word as lane g: the word's byte g / 8 in each lane of the
  // register's 16, then the bit of that lane.
  using spread_bits = vec;
  static spread_bits spread(std::uint64_t word) { return low_words(word); }
  static mask expand(spread_bits word, unsigned reg) {
    const vec byte = shuffle(word, load(lane_constants.bit_byte + 16 * reg));
    return vtstq_u8(byte, load(lane_constants.bit_of_byte));
  }
};
