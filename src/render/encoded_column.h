// The character column of EUC-JP and UTF-8 text: each character shows its
// CP932 form (encoded_character.h), found by the rules of its encoding
// (utf8_rules.h, euc_jp_rules.h). A character may begin at byte 13, 14 or
// 15 and end on the next line, so a line may take up to three bytes behind
// its own sixteen.
//
// The single-line renderer and the plain bulk renderer walk a line with
// write_encoded_column(); the fast bulk renderer for these encodings finds
// the same characters by the same rules, a line at a time.
#pragma once

#include "encoded_character.h"
#include "euc_jp_rules.h"
#include "settings.h"
#include "utf8_rules.h"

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
