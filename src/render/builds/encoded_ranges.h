// The classes of the EUC-JP and UTF-8 rules (euc_jp_rules.h, utf8_rules.h)
// as the ranges of byte values that the vector kernel compares against,
// each checked against its rule for every byte value (and every pair, where
// a pair decides). Plain data and constexpr rules: nothing here uses a
// vector instruction.
#pragma once

#include "encoded_character.h"
#include "euc_jp_rules.h"
#include "kernel_tables.h"
#include "utf8_rules.h"

// What a byte shows when it begins no character: itself in this range.
inline constexpr ByteRange encoded_display_range{0x20, 0x7E};

inline constexpr ByteRange euc_byte_range{0xA1, 0xFE};
inline constexpr ByteRange euc_kana_range{0xA1, 0xDF};
// The rows that /G hides, from here to the last.
inline constexpr unsigned char euc_hidden_rows_from = 0xF5;
// A JIS X 0208 character's bytes less this are its JIS code, which the
// kernel converts as under /J.
inline constexpr unsigned char euc_jis_offset = 0x80;

// The UTF-8 classes that are the bytes with some high bits set as given:
// one AND and one compare in the vector, where a range takes three.
struct ByteBits {
  unsigned char mask, value;
};

constexpr bool has_bits(unsigned char c, ByteBits bits) {
  return (c & bits.mask) == bits.value;
}

inline constexpr ByteBits utf8_continuation_bits{0xC0, 0x80};
inline constexpr ByteBits utf8_three_byte_lead_bits{0xF0, 0xE0};
inline constexpr ByteRange utf8_two_byte_leads{0xC2, 0xDF};
inline constexpr ByteRange utf8_four_byte_leads{0xF0, 0xF4};
// The leads of 2- and 4-byte sequences, and the 3-byte ones between them.
inline constexpr ByteRange utf8_other_leads{0xC2, 0xF4};
// The leads of the few 2-byte sequences that CP932 has a form for (Latin-1
// signs, Greek, Cyrillic): C2h and C3h, CEh to D1h. Any other 2-byte
// sequence, and every 4-byte one, shows one "." per byte: what its bytes
// show alone.
inline constexpr ByteBits utf8_latin_form_leads{0xFE, 0xC2};
inline constexpr ByteRange utf8_greek_cyrillic_form_leads{0xCE, 0xD1};
// Of the continuation bytes, those that may follow the lead that would
// otherwise be overlong, and those that may not follow the lead of the
// surrogates.
inline constexpr unsigned char utf8_overlong_lead = 0xE0;
inline constexpr unsigned char utf8_surrogate_lead = 0xED;
inline constexpr ByteBits utf8_upper_second_bits{0xE0, 0xA0};

// Where the build shuffles bytes, the UTF-8 leads other than those of 3
// bytes as classes by nibble, as the Shift-JIS ones are: the leads of the
// 2-byte sequences that may show a form, of every 2-byte one, and of the
// 4-byte ones.
inline constexpr NibbleRectangle utf8_nibble_rectangles[] = {
    {0x01, 0x1000, 0xC00C},  // C; 2, 3, E, F
    {0x02, 0x2000, 0x0003},  // D; 0, 1
    {0x04, 0x1000, 0xFFFC},  // C; 2 to F
    {0x08, 0x2000, 0xFFFF},  // D; any
    {0x10, 0x8000, 0x001F},  // F; 0 to 4
};
enum Utf8NibbleClass : unsigned char {
  utf8_nibble_form_lead = 0x03,
  utf8_nibble_two_byte_lead = 0x0C,
  utf8_nibble_four_byte_lead = 0x10
};

// `narrow_classes`: the classes of the leads that a line writes from the
// table, in each lane: those that may show a form, and in a line's last
// lane every 2-byte lead, whose sequence crosses the line's end.
// `narrow_spans`, for the builds without a shuffle: how far above C2h the
// leads of those reach in each lane, to D1h (beyond the last with a form)
// and in a line's last lane to DFh; `end_lanes`, FFh in a line's last three
// lanes, from which a 4-byte sequence crosses its end.
struct Utf8NibbleTables {
  alignas(64) unsigned char high[64];  // by high nibble, repeated for each line
  alignas(64) unsigned char low[64];
  alignas(64) unsigned char narrow_classes[64];
  alignas(64) unsigned char narrow_spans[64];
  alignas(64) unsigned char end_lanes[64];
  constexpr Utf8NibbleTables() : high(), low(), narrow_classes(), narrow_spans(), end_lanes() {
    for (int g = 0; g < 64; ++g) {
      for (const NibbleRectangle& r : utf8_nibble_rectangles) {
        if (r.high_nibbles & (1u << (g % 16))) high[g] |= r.bit;
        if (r.low_nibbles & (1u << (g % 16))) low[g] |= r.bit;
      }
      const bool last = g % 16 == 15;
      narrow_classes[g] =
          last ? utf8_nibble_form_lead | utf8_nibble_two_byte_lead : utf8_nibble_form_lead;
      narrow_spans[g] = static_cast<unsigned char>(
          (last ? utf8_two_byte_leads.high : utf8_greek_cyrillic_form_leads.high) -
          utf8_two_byte_leads.low);
      end_lanes[g] = g % 16 >= 13 ? 0xFF : 0;
    }
  }
};
inline constexpr Utf8NibbleTables utf8_nibble_tables;

constexpr bool encoded_ranges_follow_the_rules() {
  for (int v = 0; v < 256; ++v) {
    const auto c = static_cast<unsigned char>(v);
    if (in_range(c, encoded_display_range) != (lone_byte(c).form != 0)) return false;
    if (in_range(c, euc_byte_range) != is_euc_byte(c)) return false;
    if (in_range(c, euc_kana_range) != is_euc_kana(c)) return false;
    if ((c >= euc_hidden_rows_from) != euc_hidden_by_no_gaiji(c)) return false;
    if (has_bits(c, utf8_continuation_bits) != is_utf8_continuation(c)) return false;
    if (has_bits(c, utf8_three_byte_lead_bits) != (utf8_length(c) == 3)) return false;
    if (in_range(c, utf8_four_byte_leads) != (utf8_length(c) == 4)) return false;
    if (in_range(c, utf8_two_byte_leads) != (utf8_length(c) == 2)) return false;
    const bool other_lead =
        in_range(c, utf8_other_leads) && !has_bits(c, utf8_three_byte_lead_bits);
    if (other_lead != (utf8_length(c) == 2 || utf8_length(c) == 4)) return false;
    const bool form_lead =
        has_bits(c, utf8_latin_form_leads) || in_range(c, utf8_greek_cyrillic_form_leads);
    const unsigned classes = utf8_nibble_tables.high[v >> 4] & utf8_nibble_tables.low[v & 15];
    if (((classes & utf8_nibble_form_lead) != 0) != form_lead) return false;
    if (form_lead && c - utf8_two_byte_leads.low > utf8_nibble_tables.narrow_spans[0]) return false;
    if (((classes & utf8_nibble_two_byte_lead) != 0) != (utf8_length(c) == 2)) return false;
    if (((classes & utf8_nibble_four_byte_lead) != 0) != (utf8_length(c) == 4)) return false;
    // Every second byte fits a 2- or 3-byte lead when it continues, but
    // after the two leads that narrow it.
    const bool continues = is_utf8_continuation(c);
    if (utf8_second_fits(utf8_overlong_lead, c) !=
        (continues && has_bits(c, utf8_upper_second_bits)))
      return false;
    if (utf8_second_fits(utf8_surrogate_lead, c) !=
        (continues && !has_bits(c, utf8_upper_second_bits)))
      return false;
    for (int lead = 0xC2; lead <= 0xEF; ++lead) {
      const auto l = static_cast<unsigned char>(lead);
      if (l != utf8_overlong_lead && l != utf8_surrogate_lead &&
          utf8_second_fits(l, c) != continues)
        return false;
    }
  }
  for (unsigned code_point = 0x80; code_point < 0x800; ++code_point) {
    const auto lead = static_cast<unsigned char>(0xC0 | code_point >> 6);
    const bool form_lead =
        has_bits(lead, utf8_latin_form_leads) || in_range(lead, utf8_greek_cyrillic_form_leads);
    if (utf8_bmp_form(code_point, false) != 0 && !form_lead) return false;
    if (utf8_bmp_form(code_point, true) != utf8_bmp_form(code_point, false)) return false;
  }
  for (int row = euc_byte_range.low; row <= euc_byte_range.high; ++row) {
    for (int cell = euc_byte_range.low; cell <= euc_byte_range.high; ++cell) {
      const auto r = static_cast<unsigned char>(row), c = static_cast<unsigned char>(cell);
      const ShiftJisPair pair = jis_to_shift_jis(static_cast<unsigned char>(r ^ euc_jis_offset),
                                                 static_cast<unsigned char>(c ^ euc_jis_offset));
      if (euc_x0208_form(r, c) != packed_form(pair)) return false;
    }
  }
  return true;
}
static_assert(encoded_ranges_follow_the_rules());
