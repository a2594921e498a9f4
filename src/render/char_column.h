// The character column of a dump line: which bytes show as themselves, which
// pairs show as one 2-byte character, and what the four display settings
// change. The single-line renderer and the plain bulk renderer draw the
// column with write_char_column(). The fast bulk renderer makes its per-byte
// tables from the same rules (may_begin_pair, may_end_pair, shown_pair,
// extra_space_after) and finds the same pairs at once, a block at a time.
//
// Inline, because the bulk renderer applies these rules to every byte of a
// large dump and must see through them.
#pragma once

#include <cstdint>

#include "settings.h"
#include "shift_jis_bytes.h"

// ---- Byte classes ------------------------------------------------------------
//
// is_lead_byte and is_trail_byte come from shift_jis_bytes.h.

// The lead bytes of the gaiji (user-defined character) area.
constexpr bool is_gaiji_lead_byte(unsigned char c) {
  return c >= 0xF0 && c <= 0xFC;
}

// Either byte of a JIS X 0208 code.
constexpr bool is_jis_byte(unsigned char c) {
  return c >= 0x21 && c <= 0x7E;
}

// Shown as itself when it stands alone: ASCII from the space to the tilde,
// and the half-width katakana.
constexpr bool is_display_byte(unsigned char c) {
  return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF);
}

// What a byte judged by itself shows.
constexpr char single_byte_shown(unsigned char c) {
  return is_display_byte(c) ? static_cast<char>(c) : '.';
}

// The PC-98 draws these 2-byte codes one column wide, so under /N they get an
// extra space to keep the column aligned with the bytes.
constexpr bool is_pc98_half_width(unsigned char s1, unsigned char s2) {
  return s1 == 0x85 || (s1 == 0x86 && s2 <= 0x9E);
}

// ---- JIS X 0208 to Shift-JIS -------------------------------------------------

struct ShiftJisPair {
  unsigned char first;
  unsigned char second;
};

// The standard conversion, for all 94 x 94 codes whether assigned or not;
// j1 and j2 are JIS bytes.
constexpr ShiftJisPair jis_to_shift_jis(unsigned char j1, unsigned char j2) {
  unsigned s1 = (j1 + 1u) / 2 + 0x70;
  if (s1 > 0x9F) s1 += 0x40;  // rows 5Fh to 7Eh skip the half-width katakana
  unsigned s2;
  if (j1 & 1) {
    s2 = j2 + 0x1Fu;
    if (j2 >= 0x60) ++s2;  // 7Fh is no trail byte
  } else {
    s2 = j2 + 0x7Eu;
  }
  return {static_cast<unsigned char>(s1), static_cast<unsigned char>(s2)};
}

// ---- The rules in force --------------------------------------------------------

// The bulk renderer hides a gaiji character under /G before it looks at /A;
// the single-line renderer asks /A first, so with both set it shows a gaiji
// character byte by byte.
enum class ColumnOrder { gaiji_before_ascii_only, ascii_only_before_gaiji };

// The classes of every byte value as bits, so that a rule is one mask test.
enum ByteClass : unsigned char {
  class_lead = 1,
  class_trail = 2,
  class_gaiji_lead = 4,
  class_jis = 8,
};

struct ByteClassTable {
  unsigned char bits[256];
  constexpr ByteClassTable() : bits() {
    for (int v = 0; v < 256; ++v) {
      const auto c = static_cast<unsigned char>(v);
      bits[v] = static_cast<unsigned char>(
          (is_lead_byte(c) ? class_lead : 0) | (is_trail_byte(c) ? class_trail : 0) |
          (is_gaiji_lead_byte(c) ? class_gaiji_lead : 0) | (is_jis_byte(c) ? class_jis : 0));
    }
  }
};
inline constexpr ByteClassTable byte_classes;

struct ShownTable {
  char shown[256];
  constexpr ShownTable() : shown() {
    for (int v = 0; v < 256; ++v) shown[v] = single_byte_shown(static_cast<unsigned char>(v));
  }
};
inline constexpr ShownTable shown_bytes;

// The settings the column depends on, with the decision order folded into
// masks of byte classes. Kept in a local value, so that the compiler need not
// reload the globals after every byte written through a char pointer.
struct ColumnRules {
  unsigned char first_class;   // bytes that may begin a 2-byte item
  unsigned char second_class;  // bytes that may end one
  unsigned char hidden_class;  // first bytes of the items shown as ".."
  bool jis;                    // pairs are JIS codes, shown converted
  bool pc98;                   // half-width characters get an extra space
};

// The decision order: under /J a pair of JIS bytes is a converted character
// and the Shift-JIS classes, /G and /A are not consulted. Otherwise a lead
// byte and a trail byte form a 2-byte character, hidden as ".." under /G
// when it is a gaiji character; under /A no pair forms, except a gaiji pair
// when /G is asked first. Every other byte is judged by itself.
constexpr ColumnRules column_rules_for(bool jis, bool pc98, bool no_gaiji, bool ascii_only,
                                       ColumnOrder order) {
  ColumnRules rules{class_lead, class_trail, 0, jis, pc98};
  if (jis) {
    rules.first_class = rules.second_class = class_jis;
    return rules;
  }
  if (no_gaiji) rules.hidden_class = class_gaiji_lead;
  if (ascii_only) {
    const bool gaiji_first = order == ColumnOrder::gaiji_before_ascii_only && no_gaiji;
    rules.first_class = gaiji_first ? class_gaiji_lead : 0;
  }
  return rules;
}

inline ColumnRules current_column_rules(ColumnOrder order) {
  return column_rules_for(opt_jis != 0, opt_pc98 != 0, opt_no_gaiji != 0, opt_ascii_only != 0,
                          order);
}

// True when `c` may be the first byte of an item that takes two bytes; every
// other byte is judged by itself whatever follows it.
constexpr bool may_begin_pair(unsigned char c, const ColumnRules& rules) {
  return (byte_classes.bits[c] & rules.first_class) != 0;
}

constexpr bool may_end_pair(unsigned char t, const ColumnRules& rules) {
  return (byte_classes.bits[t] & rules.second_class) != 0;
}

// True when `c` and `t` form one item of two bytes, if the walk lets `c`
// begin one. A product rather than "&&", so that no branch depends on the
// bytes: on binary data it would be mispredicted as often as not.
constexpr bool forms_pair(unsigned char c, unsigned char t, const ColumnRules& rules) {
  const unsigned first = byte_classes.bits[c] & rules.first_class;
  const unsigned second = byte_classes.bits[t] & rules.second_class;
  return first * second != 0;
}

// The two bytes shown for the pair c t: converted under /J, ".." for a
// hidden gaiji character, else the pair itself.
constexpr ShiftJisPair shown_pair(unsigned char c, unsigned char t, const ColumnRules& rules) {
  if (rules.jis) return jis_to_shift_jis(c, t);
  if (byte_classes.bits[c] & rules.hidden_class) return {'.', '.'};
  return {c, t};
}

// Under /N a shown half-width character is followed by one space.
constexpr bool extra_space_after(ShiftJisPair shown, const ColumnRules& rules) {
  return rules.pc98 && is_pc98_half_width(shown.first, shown.second);
}

// ---- The walk over a line ----------------------------------------------------------

// Bit q is set when the bytes at q and q + 1 form a pair (forms_pair), for
// q from `from` to `last`. These tests do not depend on each other, so they
// run side by side; the walk then only has to step over the bits.
//
// The byte behind `last` is read only when the byte at `last` may begin a
// pair, unless `behind_last_readable` says the caller has it in any case.
inline std::uint32_t pair_candidates(const unsigned char* bytes, int from, int last,
                                     const ColumnRules& rules, bool behind_last_readable) {
  std::uint32_t candidates = 0;
  for (int q = from; q <= last; ++q) {
    const unsigned char c = bytes[q];
    const bool read_behind = behind_last_readable || q < last || may_begin_pair(c, rules);
    const unsigned char t = read_behind ? bytes[q + 1] : 0;
    candidates |= static_cast<std::uint32_t>(forms_pair(c, t, rules)) << q;
  }
  return candidates;
}

// The walk from position `from` to `last`: at each position a pair is taken
// when one forms there, and the walk goes on behind it; otherwise the byte
// stands alone. Returns a bit for every position where a taken pair begins.
// A pair that begins at `last` takes the byte behind it.
inline std::uint32_t pair_starts(std::uint32_t candidates, int from, int last) {
  std::uint32_t starts = 0;
  for (int p = from; p <= last;) {
    const std::uint32_t bit = (candidates >> p) & 1;
    starts |= bit << p;
    p += 1 + static_cast<int>(bit);
  }
  return starts;
}

struct ColumnEnd {
  int length;           // bytes written
  int last_item_start;  // offset in the column of the last item written
  bool crossed;         // that item began at `last` and took the byte after it
};

// Writes the items of positions `from` to `last`, item by item, given where
// the walk takes its pairs.
inline ColumnEnd write_items(char* out, const unsigned char* bytes, std::uint32_t starts, int from,
                             int last, const ColumnRules& rules) {
  ColumnEnd end{0, 0, false};
  for (int p = from; p <= last;) {
    end.last_item_start = end.length;
    if ((starts >> p) & 1) {
      const ShiftJisPair shown = shown_pair(bytes[p], bytes[p + 1], rules);
      out[end.length++] = static_cast<char>(shown.first);
      out[end.length++] = static_cast<char>(shown.second);
      if (extra_space_after(shown, rules)) out[end.length++] = ' ';
      end.crossed = p == last;
      p += 2;
    } else {
      out[end.length++] = shown_bytes.shown[bytes[p]];
      end.crossed = false;
      p += 1;
    }
  }
  return end;
}

// Writes the column for positions `first` to `last` of `bytes`. With `carry`
// 1 the byte at `first` (always byte 0 then) was shown at the end of the line
// before: it gets a space and is not examined. An item that begins at `last`
// may take the byte behind it; for a whole line that is the look-ahead byte,
// which lets a 2-byte character straddle the line end.
inline ColumnEnd write_char_column(char* out, const unsigned char* bytes, int carry, int first,
                                   int last, const ColumnRules& rules, bool behind_last_readable) {
  int from = first;
  int offset = 0;
  if (carry) {
    out[offset++] = ' ';
    ++from;
  }
  const std::uint32_t starts =
      pair_starts(pair_candidates(bytes, from, last, rules, behind_last_readable), from, last);
  ColumnEnd end = write_items(out + offset, bytes, starts, from, last, rules);
  end.length += offset;
  end.last_item_start += offset;
  return end;
}
