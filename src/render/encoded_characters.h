// The rules of EUC-JP and UTF-8 characters as the fast renderers apply them:
// eight bytes at a time where a test holds for every byte alike, tables
// where a character's form would take steps, and the column of one line
// walked from the positions where a character may begin. Shared by the
// scalar bulk renderer of these encodings and the vector kernel, which
// leaves a line to these rules where its own vector work does not cover
// it. Nothing here uses a vector instruction.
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

// ---- Where characters may begin ----------------------------------------------------

// Bit p set when a character of more than one byte may begin at byte p (0
// to 15): a byte that can begin one followed by a byte that can continue
// it. Every position where the rules find one is among them; the rules
// decide at each.
template <Encoding encoding>
inline std::uint32_t possible_starts(std::uint64_t low_word, std::uint64_t high_word,
                                     unsigned char byte_16) {
  auto bits_of = [](std::uint64_t low_flags, std::uint64_t high_flags) {
    return gather_flags(low_flags) | gather_flags(high_flags) << 8;
  };
  if constexpr (encoding == Encoding::utf8) {
    // C0h to FFh may begin a sequence, 80h to BFh continue one.
    const std::uint32_t leads =
        bits_of(low_word & (low_word << 1) & high_bits, high_word & (high_word << 1) & high_bits);
    const std::uint32_t continuations = bits_of(low_word & ~(low_word << 1) & high_bits,
                                                high_word & ~(high_word << 1) & high_bits) |
                                        static_cast<std::uint32_t>(is_utf8_continuation(byte_16))
                                            << 16;
    return leads & (continuations >> 1);
  } else {
    // A1h to FEh and the two single shifts may begin a character, A1h to FEh
    // continue one. The shifts differ in bit 0 alone.
    static_assert(euc_x0212_shift == (euc_kana_shift | 1));
    const std::uint32_t euc_bytes = bits_of(euc_byte_flags(low_word), euc_byte_flags(high_word)) |
                                    static_cast<std::uint32_t>(is_euc_byte(byte_16)) << 16;
    const std::uint64_t not_8e_8f = ~every_byte(0x01);
    const std::uint32_t single_shifts =
        bits_of(zero_byte_flags((low_word ^ every_byte(euc_kana_shift)) & not_8e_8f),
                zero_byte_flags((high_word ^ every_byte(euc_kana_shift)) & not_8e_8f));
    return ((euc_bytes & 0xFFFF) | single_shifts) & (euc_bytes >> 1);
  }
}

// ---- The column ----------------------------------------------------------------------

// A character of two to four bytes over the positions `out` to `out` + 3:
// its form and spaces, or dots; the positions behind it keep `shown`, what
// they show alone, so that it is one store of four bytes. Selects rather
// than branches: in text the kind of form changes from one character to
// the next.
inline void put_character(char* out, EncodedCharacter character, const char* shown) {
  static constexpr std::uint32_t own_bytes[5] = {0, 0, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF};
  const unsigned form = character.form;
  const std::uint32_t pair = (form >> 8) | (form & 0xFF) << 8 | 0x20200000u;
  const std::uint32_t single = form | 0x20202000u;
  std::uint32_t text = form >= 0x100 ? pair : single;
  text = form != 0 ? text : 0x2E2E2E2Eu;
  const std::uint32_t own = own_bytes[character.length];
  put_lanes(out, (text & own) | (lanes_at<std::uint32_t>(shown) & ~own));
}

// The characters that make up most Japanese text, written in exactly their
// positions where one begins at `bytes` (which possible_starts() found):
// in EUC-JP a JIS X 0208 character, whose converted bytes fill its two
// positions; in UTF-8 a well-formed 3-byte sequence. Returns its length, or
// 0 for any other.
template <Encoding encoding>
inline int put_common_character(char* out, const unsigned char* bytes, bool no_gaiji) {
  const unsigned char lead = bytes[0];
  if constexpr (encoding == Encoding::euc_jp) {
    // The second byte is A1h to FEh, as every candidate's is.
    if (!is_euc_byte(lead) || (no_gaiji && euc_hidden_by_no_gaiji(lead))) return 0;
    const unsigned form = euc_x0208_form(lead, bytes[1]);
    out[0] = static_cast<char>(form >> 8);
    out[1] = static_cast<char>(form);
    return 2;
  } else {
    if (utf8_leads.length[lead] != 3 || !utf8_leads.second_fits(lead, bytes[1]) ||
        !is_utf8_continuation(bytes[2]))
      return 0;
    const unsigned form = utf8_form(utf8_code_point(bytes, 3), no_gaiji);
    const bool pair = form >= 0x100, none = form == 0;
    out[0] = none ? '.' : static_cast<char>(pair ? form >> 8 : form);
    out[1] = none ? '.' : pair ? static_cast<char>(form) : ' ';
    out[2] = none ? '.' : ' ';
    return 3;
  }
}

// The column of one whole line; a character that begins at byte p fills
// positions from p on, one per byte. Returns the positions, 16 to 19: those
// past 16 are the carry of the next line. First every byte as it shows
// alone, then the characters over them.
template <Encoding encoding>
inline int put_column(char* out, const unsigned char* line, int carry, bool no_gaiji) {
  const std::uint64_t low_word = word_at(line);
  const std::uint64_t high_word = word_at(line + 8);
  // The carried bytes show spaces and begin nothing.
  const std::uint64_t carried = (std::uint64_t{1} << (8 * carry)) - 1;
  char shown[24];
  put_word(shown, (lone_word(low_word) & ~carried) | (every_byte(' ') & carried));
  put_word(shown + 8, lone_word(high_word));
  put_word(shown + 16, every_byte(' '));
  std::memcpy(out, shown, 16);

  std::uint32_t starts = possible_starts<encoding>(low_word, high_word, line[16]) & (~0u << carry);
  int positions = 16;
  while (starts != 0) {
    const int p = std::countr_zero(starts);
    if (const int length = put_common_character<encoding>(out + p, line + p, no_gaiji)) {
      positions = p + length;
      starts &= ~0u << positions;
      continue;
    }
    const EncodedCharacter character = encoding == Encoding::utf8
                                           ? utf8_character(line + p, no_gaiji)
                                           : euc_jp_character(line + p, no_gaiji);
    if (character.length == 1) {
      starts &= starts - 1;
      continue;
    }
    put_character(out + p, character, shown + p);
    positions = p + character.length;
    starts &= ~0u << positions;
  }
  return positions > 16 ? positions : 16;
}

// ---- The common characters of UTF-8 text -------------------------------------------

inline constexpr std::uint32_t three_dots = 0x2E2E2E;

// What the positions of a well-formed sequence of two or three bytes show,
// by its code point: its CP932 form and spaces, or dots
// (write_encoded_character), as the lanes of a word: bytes 0 to 2 for three
// bytes, bytes 0 and 1 of the same word for two. Built by the compiler in
// encoded_texts.cpp alone.
struct CharacterTexts {
  std::uint32_t of[0x10000];
  constexpr CharacterTexts() : of() {
    for (unsigned code_point = 0x80; code_point < 0x10000; ++code_point) {
      const unsigned form = utf8_form(code_point, false);
      std::uint32_t word = three_dots;
      if (form >= 0x100) {
        word = (form >> 8) | (form & 0xFF) << 8 | std::uint32_t{' '} << 16;
      } else if (form != 0) {
        word = form | std::uint32_t{' '} << 8 | std::uint32_t{' '} << 16;
      }
      of[code_point] = word;
    }
  }
};
extern const CharacterTexts character_texts;

// The code point of the well-formed sequence whose bytes are the lanes of
// `bytes`.
constexpr unsigned two_byte_code_point(std::uint32_t bytes) {
  return (bytes & 0x1Fu) << 6 | (bytes >> 8 & 0x3Fu);
}
constexpr unsigned three_byte_code_point(std::uint32_t bytes) {
  return (bytes & 0x0Fu) << 12 | (bytes >> 2 & 0xFC0u) | (bytes >> 16 & 0x3Fu);
}
