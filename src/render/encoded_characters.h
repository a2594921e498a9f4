// What the fast renderers of EUC-JP and UTF-8 share: eight bytes at a time
// where a test holds for every byte alike, and the table of what a UTF-8
// character of two or three bytes shows. Nothing here uses a vector
// instruction.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "byte_lanes.h"
#include "encoded_column.h"

// ---- Eight bytes at a time ---------------------------------------------------------

// The bytes at `p` as the lanes of an unsigned integer as wide as they are.
template <typename Word>
inline Word lanes_at(const void* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return in_lane_order(word);
}

template <typename Word>
inline void put_lanes(void* p, Word word) {
  word = in_lane_order(word);
  std::memcpy(p, &word, sizeof word);
}

inline std::uint64_t word_at(const unsigned char* p) {
  return lanes_at<std::uint64_t>(p);
}

inline void put_word(char* p, std::uint64_t word) {
  put_lanes(p, word);
}

constexpr std::uint64_t every_byte(unsigned char value) {
  return 0x0101010101010101ull * value;
}

constexpr std::uint64_t high_bits = every_byte(0x80);

// The flags of eight bytes (bit 7 of each byte, nothing else) as bits 0 to 7.
inline std::uint32_t gather_flags(std::uint64_t flags) {
  return lane_bits(flags >> 7);
}

// Bit 7 set in each byte from 20h to 7Eh: those that show as themselves.
// The low seven bits of a byte plus at most 60h stay within the byte.
inline std::uint64_t display_flags(std::uint64_t word) {
  const std::uint64_t low = word & ~high_bits;
  return ~word & (low + every_byte(0x60)) & ~(low + every_byte(0x01)) & high_bits;
}

// Eight bytes as they show alone (lone_byte): the display bytes as
// themselves, every other byte ".".
inline std::uint64_t lone_word(std::uint64_t word) {
  const std::uint64_t hidden = ((~display_flags(word) & high_bits) >> 7) * 0xFF;
  return (word & ~hidden) | (every_byte('.') & hidden);
}

// Bit 7 set in each byte from A1h to FEh.
inline std::uint64_t euc_byte_flags(std::uint64_t word) {
  const std::uint64_t low = word & ~high_bits;
  return word & (low + every_byte(0x5F)) & ~(low + every_byte(0x01)) & high_bits;
}

// Bit 7 set in each byte that is 0.
inline std::uint64_t zero_byte_flags(std::uint64_t word) {
  return ~(((word & ~high_bits) + every_byte(0x7F)) | word) & high_bits;
}

// ---- The common characters of UTF-8 text -------------------------------------------

inline constexpr std::uint32_t three_dots = 0x2E2E2E;

// What the positions of a well-formed sequence of two or three bytes show,
// by its code point: its CP932 form and spaces, or dots
// (write_encoded_character), as the lanes of a word: bytes 0 to 2 for three
// bytes, bytes 0 and 1 of the same word for two; under /G the dots of the
// user-defined area, so that no lookup needs a test of its own. Filled by
// prepare_character_texts() on the first dump in UTF-8 (a table in the
// binary would make every run map more of it), its user-defined area
// written again where /G changes.
struct CharacterTexts {
  std::uint32_t of[0x10000];
};
extern CharacterTexts character_texts;

void prepare_character_texts(bool no_gaiji);

// The code point of the well-formed sequence whose bytes are the lanes of
// `bytes`.
constexpr unsigned two_byte_code_point(std::uint32_t bytes) {
  return (bytes & 0x1Fu) << 6 | (bytes >> 8 & 0x3Fu);
}
constexpr unsigned three_byte_code_point(std::uint32_t bytes) {
  return (bytes & 0x0Fu) << 12 | (bytes >> 2 & 0xFC0u) | (bytes >> 16 & 0x3Fu);
}
