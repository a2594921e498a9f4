// Bytes of memory as the lanes of an unsigned word, byte i in bits 8i to
// 8i + 7 whatever the host's byte order, and the bits of eight lanes as one
// byte: the scalar side of the renderers that take eight bytes at a time.
#pragma once

#include <bit>
#include <cstdint>

template <typename Word>
constexpr Word in_lane_order(Word word) {
  static_assert(sizeof word == 2 || sizeof word == 4 || sizeof word == 8);
  if constexpr (std::endian::native == std::endian::little) {
    return word;
  } else if constexpr (sizeof word == 8) {
    return __builtin_bswap64(word);
  } else if constexpr (sizeof word == 4) {
    return __builtin_bswap32(word);
  } else {
    return __builtin_bswap16(word);
  }
}

inline constexpr std::uint64_t bit_0_of_each_lane = 0x0101010101010101ull;

// Lane i of eight lanes, each 0 or 1, as bit i.
constexpr std::uint32_t lane_bits(std::uint64_t lanes) {
  return static_cast<std::uint32_t>((lanes * 0x0102040810204080ull) >> 56);
}
