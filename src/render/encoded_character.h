// What a character of EUC-JP or UTF-8 text shows. The dump text stays CP932
// in these encodings too, so that pipes, files and the terminal conversion
// work as ever: a character shows its CP932 form, then one space for each
// of its bytes left over, so that every byte keeps one position; one that
// CP932 lacks shows one "." per byte.
#pragma once

#include "char_column.h"

struct EncodedCharacter {
  int length;     // bytes it takes, 1 to 4
  unsigned form;  // its CP932 form; 0 shows one "." per byte
};

// A byte judged alone: 20h to 7Eh as itself, every other byte "." (a lone
// A1h to DFh is no katakana in these encodings).
constexpr EncodedCharacter lone_byte(unsigned char c) {
  return {1, c >= 0x20 && c <= 0x7E ? c : 0u};
}

constexpr unsigned packed_form(ShiftJisPair pair) {
  return static_cast<unsigned>(pair.first) << 8 | pair.second;
}

// The Shift-JIS classes of every byte value, so that counted_form() tests
// a form without a branch on it.
enum FormByte : unsigned char { form_display = 1, form_lead = 2, form_trail = 4 };
struct FormByteClasses {
  unsigned char of[256];
  constexpr FormByteClasses() : of() {
    for (int v = 0; v < 256; ++v) {
      const auto c = static_cast<unsigned char>(v);
      of[v] = static_cast<unsigned char>((is_display_byte(c) ? form_display : 0) |
                                         (is_lead_byte(c) ? form_lead : 0) |
                                         (is_trail_byte(c) ? form_trail : 0));
    }
  }
};
inline constexpr FormByteClasses form_byte_classes;

// A CP932 form as the generated tables hold it: 0 for none, a byte value
// below 100h for one byte, else the first byte times 100h plus the second.
// It counts only when a CP932 terminal draws it in place: a display byte,
// or a lead byte followed by a trail byte; else it is 0.
constexpr unsigned counted_form(unsigned form) {
  const unsigned first = form >> 8 & 0xFF, second = form & 0xFF;
  const bool pair_counts = (form_byte_classes.of[first] & form_lead) != 0 &&
                           (form_byte_classes.of[second] & form_trail) != 0;
  const bool byte_counts = (form_byte_classes.of[second] & form_display) != 0;
  return (first != 0 ? pair_counts : byte_counts) ? form : 0;
}
static_assert(counted_form(0x41) == 0x41 && counted_form(0x1F) == 0 && counted_form(0xB1) == 0xB1);
static_assert(counted_form(0x82A0) == 0x82A0 && counted_form(0x827F) == 0 &&
              counted_form(0x4141) == 0);
