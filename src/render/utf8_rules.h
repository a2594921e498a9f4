// The rules of UTF-8 text, in one place for every renderer that reads it:
// how a sequence begins, its length, which sequences are well formed, its
// code point, its CP932 form and what /G hides.
#pragma once

#include "cp932_forms.h"
#include "encoded_character.h"
#include "settings.h"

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

// The longest sequence; a line's last one may take this many bytes less one
// behind it.
inline constexpr int utf8_longest = 4;
static_assert(look_ahead_bytes(Encoding::utf8) == utf8_longest - 1);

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

// Per first byte: the length of its sequence and the range of its second
// byte, from utf8_length and utf8_second_fits, so that a renderer tells a
// well-formed sequence by table. second_fits() answers for a byte that
// begins a sequence.
struct Utf8Leads {
  unsigned char length[256];
  unsigned char second_low[256];
  unsigned char second_span[256];  // the second byte less second_low is at most this
  constexpr Utf8Leads() : length(), second_low(), second_span() {
    for (int v = 0; v < 256; ++v) {
      const auto lead = static_cast<unsigned char>(v);
      length[v] = static_cast<unsigned char>(utf8_length(lead));
      int low = 256, high = -1;
      for (int second = 0; second < 256; ++second) {
        if (length[v] > 1 && utf8_second_fits(lead, static_cast<unsigned char>(second))) {
          if (low == 256) low = second;
          high = second;
        }
      }
      second_low[v] = static_cast<unsigned char>(low == 256 ? 0xFF : low);
      second_span[v] = static_cast<unsigned char>(low == 256 ? 0 : high - low);
    }
  }
  constexpr bool second_fits(unsigned char lead, unsigned char second) const {
    return static_cast<unsigned char>(second - second_low[lead]) <= second_span[lead];
  }
};
inline constexpr Utf8Leads utf8_leads;

// The table says what the rules say, for every first and second byte: each
// lead's fitting second bytes form one range.
constexpr bool utf8_leads_follow_the_rules() {
  for (int lead = 0; lead < 256; ++lead) {
    for (int second = 0; second < 256; ++second) {
      const auto l = static_cast<unsigned char>(lead), s = static_cast<unsigned char>(second);
      const bool by_table = utf8_leads.length[l] > 1 && utf8_leads.second_fits(l, s);
      if (by_table != (utf8_length(l) > 1 && utf8_second_fits(l, s))) return false;
    }
  }
  return true;
}
static_assert(utf8_leads_follow_the_rules());

// The length of the well-formed sequence at bytes[0], 1 when none begins
// there. A byte behind is read only while the bytes before it are well
// formed.
constexpr int utf8_sequence_length(const unsigned char* bytes) {
  const unsigned char lead = bytes[0];
  const int length = utf8_leads.length[lead];
  if (length == 1 || !utf8_leads.second_fits(lead, bytes[1])) return 1;
  if (length >= 3 && !is_utf8_continuation(bytes[2])) return 1;
  if (length == 4 && !is_utf8_continuation(bytes[3])) return 1;
  return length;
}

// The code point of a well-formed sequence of 2 to 4 bytes.
constexpr unsigned utf8_code_point(const unsigned char* bytes, int length) {
  const unsigned lead_bits = bytes[0] & (0x7Fu >> length);
  unsigned code_point = lead_bits;
  for (int k = 1; k < length; ++k) code_point = code_point << 6 | (bytes[k] & 0x3Fu);
  return code_point;
}

// The user-defined area, which /G hides.
inline constexpr unsigned utf8_user_defined_first = 0xE000;
inline constexpr unsigned utf8_user_defined_last = 0xF8FF;

constexpr bool utf8_hidden_by_no_gaiji(unsigned code_point) {
  return code_point >= utf8_user_defined_first && code_point <= utf8_user_defined_last;
}

// The form a code point of U+0080 to U+FFFF shows; /G hides the
// user-defined area.
constexpr unsigned utf8_bmp_form(unsigned code_point, bool no_gaiji) {
  if (no_gaiji && utf8_hidden_by_no_gaiji(code_point)) return 0;
  return counted_form(cp932_forms_of_bmp[code_point - 0x80]);
}

// The form of any code point from U+0080 on: CP932 has nothing above
// U+FFFF (the tables' generator checks that).
constexpr unsigned utf8_form(unsigned code_point, bool no_gaiji) {
  return code_point > 0xFFFF ? 0 : utf8_bmp_form(code_point, no_gaiji);
}

// The character that begins at bytes[0]: a well-formed sequence, else the
// byte alone.
constexpr EncodedCharacter utf8_character(const unsigned char* bytes, bool no_gaiji) {
  const int length = utf8_sequence_length(bytes);
  if (length == 1) return lone_byte(bytes[0]);
  return {length, utf8_form(utf8_code_point(bytes, length), no_gaiji)};
}
