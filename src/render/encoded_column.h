// The character column of EUC-JP and UTF-8 text. The dump text stays CP932
// in these encodings too, so that pipes, files and the terminal conversion
// work as ever: a character shows its CP932 form, then one space for each
// of its bytes left over, so that every byte keeps one position; one that
// CP932 lacks shows one "." per byte. A character may begin at byte 13, 14
// or 15 and end on the next line, so a line may take up to three bytes
// behind its own sixteen.
//
// The single-line renderer and the plain bulk renderer walk a line with
// write_encoded_column(); the fast bulk renderer for these encodings finds
// the same characters with encoded_character() and its own tables.
#pragma once

#include <cstdint>

#include "char_column.h"
#include "cp932_forms.h"
#include "settings.h"

// ---- What a character shows ----------------------------------------------------

// A CP932 form as the generated tables hold it: 0 for none, a byte value
// below 100h for one byte, else the first byte times 100h plus the second.
// It counts only when a CP932 terminal draws it in place: a display byte,
// or a lead byte followed by a trail byte.
constexpr unsigned counted_form(unsigned form) {
  if (form >= 0x100)
    return is_lead_byte(static_cast<unsigned char>(form >> 8)) &&
                   is_trail_byte(static_cast<unsigned char>(form))
               ? form
               : 0;
  return is_display_byte(static_cast<unsigned char>(form)) ? form : 0;
}

constexpr unsigned packed_form(ShiftJisPair pair) {
  return static_cast<unsigned>(pair.first) << 8 | pair.second;
}

struct EncodedCharacter {
  int length;     // bytes it takes, 1 to 4
  unsigned form;  // its CP932 form; 0 shows one "." per byte
};

// A byte judged alone: 20h to 7Eh as itself, every other byte "." (a lone
// A1h to DFh is no katakana in these encodings).
constexpr EncodedCharacter lone_byte(unsigned char c) {
  return {1, c >= 0x20 && c <= 0x7E ? c : 0u};
}

// ---- UTF-8 -------------------------------------------------------------------------

constexpr bool is_utf8_continuation(unsigned char c) {
  return c >= 0x80 && c <= 0xBF;
}

// The length of the sequence that `lead` begins, 1 when it begins none.
// C0h, C1h and F5h to FFh begin none: their sequences would be overlong or
// above U+10FFFF.
constexpr int utf8_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Unicode's table of well-formed sequences narrows the second byte after
// four lead bytes: no overlong forms after E0h and F0h, no surrogates after
// EDh, nothing above U+10FFFF after F4h.
constexpr bool utf8_second_fits(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;
    case 0xED:
      return second >= 0x80 && second <= 0x9F;
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;
    default:
      return is_utf8_continuation(second);
  }
}

// The user-defined area that /G hides.
constexpr bool is_private_use(unsigned code_point) {
  return code_point >= 0xE000 && code_point <= 0xF8FF;
}

// The code point of a well-formed sequence of 2 or 3 bytes.
constexpr unsigned utf8_bmp_code_point(const unsigned char* bytes, int length) {
  if (length == 2) return (bytes[0] & 0x1Fu) << 6 | (bytes[1] & 0x3Fu);
  return (bytes[0] & 0x0Fu) << 12 | (bytes[1] & 0x3Fu) << 6 | (bytes[2] & 0x3Fu);
}

// U+0080 to U+FFFF; CP932 has nothing above (the build checks that).
constexpr unsigned bmp_form(unsigned code_point) {
  return counted_form(cp932_forms_of_bmp[code_point - 0x80]);
}

// The character that begins at bytes[0]: a well-formed sequence, else the
// byte alone. A byte behind is read only while the bytes before it are
// well formed.
constexpr EncodedCharacter utf8_character(const unsigned char* bytes, bool no_gaiji) {
  const unsigned char lead = bytes[0];
  const int length = utf8_length(lead);
  if (length == 1 || !utf8_second_fits(lead, bytes[1])) return lone_byte(lead);
  if (length >= 3 && !is_utf8_continuation(bytes[2])) return lone_byte(lead);
  if (length == 4) return is_utf8_continuation(bytes[3]) ? EncodedCharacter{4, 0} : lone_byte(lead);
  const unsigned code_point = utf8_bmp_code_point(bytes, length);
  if (no_gaiji && is_private_use(code_point)) return {length, 0};
  return {length, bmp_form(code_point)};
}

// ---- EUC-JP ------------------------------------------------------------------------

constexpr bool is_euc_byte(unsigned char c) {
  return c >= 0xA1 && c <= 0xFE;
}

// Rows F5h to FEh of both code sets are the user-defined area that /G hides.
constexpr bool is_euc_user_defined_row(unsigned char row) {
  return row >= 0xF5;
}

constexpr unsigned jis_x0212_form(unsigned char row, unsigned char cell) {
  return counted_form(cp932_forms_of_jis_x0212[(row - 0xA1) * 94 + (cell - 0xA1)]);
}

// The character that begins at bytes[0]: JIS X 0208 (two bytes A1h to FEh,
// converted as /J converts their codes less 80h, assigned or not), a
// half-width katakana (8Eh and A1h to DFh), JIS X 0212 (8Fh and two bytes
// A1h to FEh, as glibc converts it), else the byte alone.
constexpr EncodedCharacter euc_jp_character(const unsigned char* bytes, bool no_gaiji) {
  const unsigned char c = bytes[0];
  if (is_euc_byte(c)) {
    const unsigned char cell = bytes[1];
    if (!is_euc_byte(cell)) return lone_byte(c);
    if (no_gaiji && is_euc_user_defined_row(c)) return {2, 0};
    return {2, packed_form(jis_to_shift_jis(static_cast<unsigned char>(c - 0x80),
                                            static_cast<unsigned char>(cell - 0x80)))};
  }
  if (c == 0x8E) {
    const unsigned char kana = bytes[1];
    return kana >= 0xA1 && kana <= 0xDF ? EncodedCharacter{2, kana} : lone_byte(c);
  }
  if (c == 0x8F) {
    const unsigned char row = bytes[1];
    if (!is_euc_byte(row) || !is_euc_byte(bytes[2])) return lone_byte(c);
    if (no_gaiji && is_euc_user_defined_row(row)) return {3, 0};
    return {3, jis_x0212_form(row, bytes[2])};
  }
  return lone_byte(c);
}

// ---- The walk over a line ------------------------------------------------------------

struct EncodedRules {
  Encoding encoding;  // EUC-JP or UTF-8
  bool no_gaiji;      // /G: the user-defined areas show "." per byte
  bool ascii_only;    // /A: every byte alone, no character forms
};

inline EncodedRules current_encoded_rules() {
  return {dump_encoding(), opt_no_gaiji != 0, opt_ascii_only != 0};
}

constexpr EncodedCharacter encoded_character(const unsigned char* bytes,
                                             const EncodedRules& rules) {
  if (rules.ascii_only) return lone_byte(bytes[0]);
  if (rules.encoding == Encoding::utf8) return utf8_character(bytes, rules.no_gaiji);
  return euc_jp_character(bytes, rules.no_gaiji);
}

// Writes the character into the positions of its bytes; returns how many.
inline int write_encoded_character(char* out, EncodedCharacter character) {
  int written = 0;
  if (character.form == 0) {
    while (written < character.length) out[written++] = '.';
    return written;
  }
  if (character.form >= 0x100) out[written++] = static_cast<char>(character.form >> 8);
  out[written++] = static_cast<char>(character.form);
  while (written < character.length) out[written++] = ' ';
  return written;
}

struct EncodedColumnEnd {
  int length;    // bytes written: one per position
  int overhang;  // bytes behind `last` that the last character took, 0 to 3
};

// Writes the column for positions `first` to `last` of `bytes`. With a
// `carry` of n (then `first` is 0), bytes 0 to n - 1 were shown at the end of
// the line before: each gets a space and none is examined. A character that
// begins at or before `last` takes the bytes behind it that it needs, so
// the caller provides them, or 00h, which continues no character.
inline EncodedColumnEnd write_encoded_column(char* out, const unsigned char* bytes, int carry,
                                             int first, int last, const EncodedRules& rules) {
  int length = 0;
  int p = first;
  for (; p < first + carry && p <= last; ++p) out[length++] = ' ';
  while (p <= last) {
    const EncodedCharacter character = encoded_character(bytes + p, rules);
    length += write_encoded_character(out + length, character);
    p += character.length;
  }
  return {length, p - last - 1};
}
