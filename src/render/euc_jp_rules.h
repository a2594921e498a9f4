// The rules of EUC-JP text, in one place for every renderer that reads it:
// how a character begins, its length, its code, its CP932 form and what /G
// hides (euc_jp_character() puts them together).
#pragma once

#include "cp932_forms.h"
#include "encoded_character.h"
#include "settings.h"

// Either byte of a JIS X 0208 character, and the row and cell bytes of a
// JIS X 0212 one.
constexpr bool is_euc_byte(unsigned char c) {
  return c >= 0xA1 && c <= 0xFE;
}

// The single shifts: 8Eh before a half-width katakana, 8Fh before a JIS X
// 0212 character.
inline constexpr unsigned char euc_kana_shift = 0x8E;
inline constexpr unsigned char euc_x0212_shift = 0x8F;

constexpr bool is_euc_kana(unsigned char c) {
  return c >= 0xA1 && c <= 0xDF;
}

// Rows F5h to FEh of both code sets are the user-defined area that /G hides.
constexpr bool euc_hidden_by_no_gaiji(unsigned char row) {
  return row >= 0xF5;
}

// The longest character; a line's last one may take this many bytes less
// one behind it.
inline constexpr int euc_jp_longest = 3;
static_assert(look_ahead_bytes(Encoding::euc_jp) == euc_jp_longest - 1);

// A JIS X 0208 character converts as /J converts its code less 80h,
// assigned or not; by halves: the first Shift-JIS byte depends on the first
// EUC-JP byte alone, the second on the second and on whether the first is
// odd.
struct EucJpX0208Halves {
  unsigned char first[256];
  unsigned char second[2][256];
  constexpr EucJpX0208Halves() : first(), second() {
    for (int v = 0xA1; v <= 0xFE; ++v) {
      const auto j = static_cast<unsigned char>(v - 0x80);
      first[v] = jis_to_shift_jis(j, 0x21).first;
      second[0][v] = jis_to_shift_jis(0x22, j).second;
      second[1][v] = jis_to_shift_jis(0x21, j).second;
    }
  }
};
inline constexpr EucJpX0208Halves euc_x0208_halves;

constexpr unsigned char euc_x0208_first(unsigned char row) {
  return euc_x0208_halves.first[row];
}

constexpr unsigned char euc_x0208_second(unsigned char row, unsigned char cell) {
  return euc_x0208_halves.second[row & 1][cell];
}

constexpr unsigned euc_x0208_form(unsigned char row, unsigned char cell) {
  return static_cast<unsigned>(euc_x0208_first(row)) << 8 | euc_x0208_second(row, cell);
}

// The halves give the conversion of every one of the 94 x 94 codes.
constexpr bool euc_x0208_halves_follow_the_rules() {
  for (int row = 0xA1; row <= 0xFE; ++row) {
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      const ShiftJisPair pair = jis_to_shift_jis(static_cast<unsigned char>(row - 0x80),
                                                 static_cast<unsigned char>(cell - 0x80));
      if (euc_x0208_form(static_cast<unsigned char>(row), static_cast<unsigned char>(cell)) !=
          packed_form(pair))
        return false;
    }
  }
  return true;
}
static_assert(euc_x0208_halves_follow_the_rules());

// JIS X 0212 as glibc converts it.
constexpr unsigned euc_x0212_form(unsigned char row, unsigned char cell) {
  return counted_form(cp932_forms_of_jis_x0212[(row - 0xA1) * 94 + (cell - 0xA1)]);
}

// The character that begins at bytes[0], else the byte alone: two bytes
// A1h to FEh (JIS X 0208), 8Eh and A1h to DFh (a half-width katakana), 8Fh
// and two bytes A1h to FEh (JIS X 0212). A byte behind is read only while
// the bytes before it fit.
constexpr EncodedCharacter euc_jp_character(const unsigned char* bytes, bool no_gaiji) {
  const unsigned char c = bytes[0];
  if (is_euc_byte(c)) {
    if (!is_euc_byte(bytes[1])) return lone_byte(c);
    return {2, no_gaiji && euc_hidden_by_no_gaiji(c) ? 0 : euc_x0208_form(c, bytes[1])};
  }
  if (c == euc_kana_shift)
    return is_euc_kana(bytes[1]) ? EncodedCharacter{2, bytes[1]} : lone_byte(c);
  if (c == euc_x0212_shift) {
    if (!is_euc_byte(bytes[1]) || !is_euc_byte(bytes[2])) return lone_byte(c);
    return {3,
            no_gaiji && euc_hidden_by_no_gaiji(bytes[1]) ? 0 : euc_x0212_form(bytes[1], bytes[2])};
  }
  return lone_byte(c);
}
