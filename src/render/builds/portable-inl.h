// The operations of the portable build: 16 bytes, one line, as a plain
// vector of the compiler's own (vector_size), whose operations it lowers to
// whatever the processor has, down to a loop over the bytes. Included
// inside the build's own namespace.

struct Portable {
  using vec = unsigned char __attribute__((vector_size(16)));
  using mask = vec;  // FFh in each lane where the test holds
  static constexpr unsigned lines = 1;
  static constexpr bool single_select = false;
  static constexpr bool byte_shuffle = false;
  static constexpr bool whole_word_texts = false;

  static vec load(const void* at) {
    vec v;
    std::memcpy(&v, at, sizeof v);
    return v;
  }
  static vec constant(const void* at) { return load(at); }
  static void store_line(char* out, vec v, unsigned) { std::memcpy(out, &v, sizeof v); }
  static void store_line_word(char* out, vec v, unsigned) { std::memcpy(out, &v, 4); }

  static vec add(vec a, vec b) { return a + b; }
  static vec sub(vec a, vec b) { return a - b; }
  // Rounded up, as the JIS conversion asks.
  static vec average(vec a, vec b) { return (a | b) - ((a ^ b) >> 1); }
  static vec and_(vec a, vec b) { return a & b; }
  static vec or_(vec a, vec b) { return a | b; }
  static vec xor_(vec a, vec b) { return a ^ b; }
  static vec zero() { return vec{}; }
  // Lane i to lane i + n (up) or i - n (down), zeros shifted in: a shuffle
  // with lanes of a zero vector, which the compiler lowers to one byte shift
  // where the processor has one. Lane i is the vector's element i, at byte
  // i in memory whatever the host.
  template <int n>
  static vec shift_lanes_up(vec v) {
    return shifted<16 - n>(v, std::make_index_sequence<16>{});
  }
  template <int n>
  static vec shift_lanes_down(vec v) {
    return shifted<16 + n>(v, std::make_index_sequence<16>{});
  }
  // Lane i of {zero, v, zero} from lane i + from, as a shuffle of two.
  template <int from, std::size_t... i>
  static vec shifted(vec v, std::index_sequence<i...>) {
    if constexpr (from <= 16) {
      return __builtin_shufflevector(vec{}, v, (static_cast<int>(i) + from)...);
    } else {
      return __builtin_shufflevector(v, vec{}, (static_cast<int>(i) + from - 16)...);
    }
  }

  static mask equal(vec a, vec b) { return (vec)(a == b); }
  static mask at_most(vec a, vec b) { return (vec)(a <= b); }
  static mask both(mask a, mask b) { return a & b; }
  static mask either(mask a, mask b) { return a | b; }
  static mask but_not(mask a, mask b) { return a & ~b; }
  static vec select(mask m, vec if_set, vec if_clear) { return (m & if_set) | (if_clear & ~m); }
  static std::uint64_t bits(mask m) {
    std::uint64_t half[2];
    std::memcpy(half, &m, sizeof m);
    return lane_bits(in_lane_order(half[0]) & bit_0_of_each_lane) |
           lane_bits(in_lane_order(half[1]) & bit_0_of_each_lane) << 8;
  }

  static mask invert(mask m) { return ~m; }
  static mask mask_constant(const void* at) { return constant(at); }
  static std::uint64_t top_bits(vec v) { return bits((vec)((v >> 7) * 0xFF)); }

  static vec clear(mask m, vec v) { return v & ~m; }
  static vec less_one(mask m, vec v) { return v + m; }

  // The word in lanes 0 to 7, 00h in lanes 8 to 15.
  static vec low_words(std::uint64_t word) {
    const std::uint64_t half[2] = {in_lane_order(word), 0};
    return load(half);
  }

  using spread_bits = std::uint64_t;
  static spread_bits spread(std::uint64_t word) { return word; }
  static mask expand(spread_bits word, unsigned reg) {
    const auto bits = static_cast<unsigned>(word >> (16 * reg));
    const std::uint64_t half[2] = {in_lane_order(lane_masks.of_bits[bits & 0xFF]),
                                   in_lane_order(lane_masks.of_bits[(bits >> 8) & 0xFF])};
    return load(half);
  }
};
