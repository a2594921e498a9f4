// The character column of a dump line: which bytes show as themselves, which
// pairs show as one 2-byte character, and what the four display settings
// change. Both renderers draw the column with write_char_column(); the bulk
// renderer adds shortcuts only for lines in which no byte can begin a pair.
//
// Inline, because the bulk renderer applies these rules to every byte of a
// large dump and must see through them.
#pragma once

#include <cstdint>

#include "settings.h"

// ---- Byte classes ------------------------------------------------------------

// Can begin a Shift-JIS 2-byte character.
inline bool is_lead_byte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Can end one; every lead byte is a trail byte too.
inline bool is_trail_byte(unsigned char c) {
  return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

// The lead bytes of the gaiji (user-defined character) area.
inline bool is_gaiji_lead_byte(unsigned char c) {
  return c >= 0xF0 && c <= 0xFC;
}

// Either byte of a JIS X 0208 code.
inline bool is_jis_byte(unsigned char c) {
  return c >= 0x21 && c <= 0x7E;
}

// Shown as itself when it stands alone: ASCII from the space to the tilde,
// and the half-width katakana.
inline bool is_display_byte(unsigned char c) {
  return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF);
}

// What a byte judged by itself shows.
inline char single_byte_shown(unsigned char c) {
  return is_display_byte(c) ? static_cast<char>(c) : '.';
}

// The PC-98 draws these 2-byte codes one column wide, so under /N they get an
// extra space to keep the column aligned with the bytes.
inline bool is_pc98_half_width(unsigned char s1, unsigned char s2) {
  return s1 == 0x85 || (s1 == 0x86 && s2 <= 0x9E);
}

// ---- JIS X 0208 to Shift-JIS -------------------------------------------------

struct ShiftJisPair {
  unsigned char first;
  unsigned char second;
};

// The standard conversion, for all 94 x 94 codes whether assigned or not;
// j1 and j2 are JIS bytes.
inline ShiftJisPair jis_to_shift_jis(unsigned char j1, unsigned char j2) {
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

// A copy of the settings the column depends on. Kept in a local value so the
// compiler need not reload the globals after every byte written through a
// char pointer.
struct ColumnRules {
  bool jis;
  bool pc98;
  bool no_gaiji;
  bool ascii_only;
  ColumnOrder order;
};

inline ColumnRules current_column_rules(ColumnOrder order) {
  return {opt_jis != 0, opt_pc98 != 0, opt_no_gaiji != 0, opt_ascii_only != 0, order};
}

// True when `c` may be the first of an item that takes two bytes; every other
// byte is judged by itself whatever follows it.
inline bool may_begin_pair(unsigned char c, const ColumnRules& rules) {
  if (rules.jis) return is_jis_byte(c);
  if (!is_lead_byte(c)) return false;
  if (!rules.ascii_only) return true;
  return rules.order == ColumnOrder::gaiji_before_ascii_only && rules.no_gaiji &&
         is_gaiji_lead_byte(c);
}

// ---- Items -----------------------------------------------------------------------

struct ColumnItem {
  int written;  // bytes put into the column
  int taken;    // bytes of the line consumed: 1 or 2
};

// Writes the two bytes of a shown 2-byte character, and under /N the extra
// space behind a half-width one.
inline int write_pair(char* out, unsigned char s1, unsigned char s2, const ColumnRules& rules) {
  out[0] = static_cast<char>(s1);
  out[1] = static_cast<char>(s2);
  if (rules.pc98 && is_pc98_half_width(s1, s2)) {
    out[2] = ' ';
    return 3;
  }
  return 2;
}

// Judges the item that begins at `at` and writes it (at most 3 bytes). The
// byte after it is read only when at[0] may begin a pair, so a caller may end
// its bytes at a position where no pair can begin.
inline ColumnItem write_item(char* out, const unsigned char* at, const ColumnRules& rules) {
  const unsigned char c = at[0];
  if (may_begin_pair(c, rules)) {
    const unsigned char t = at[1];
    if (rules.jis) {
      if (is_jis_byte(t)) {
        ShiftJisPair s = jis_to_shift_jis(c, t);
        return {write_pair(out, s.first, s.second, rules), 2};
      }
    } else if (is_trail_byte(t)) {
      // may_begin_pair has applied /A already: what is left here under /A is
      // a gaiji lead byte that /G hides first.
      if (rules.no_gaiji && is_gaiji_lead_byte(c)) {
        out[0] = '.';
        out[1] = '.';
        return {2, 2};
      }
      return {write_pair(out, c, t, rules), 2};
    }
  }
  out[0] = single_byte_shown(c);
  return {1, 1};
}

// ---- The walk over a line ----------------------------------------------------------

struct ColumnEnd {
  int length;           // bytes written
  int last_item_start;  // offset in the column of the last item written
  bool crossed;         // that item began at `last` and took the byte after it
};

// Writes the column for positions `first` to `last` of `bytes`. With `carry`
// 1 the byte at `first` (always byte 0 then) was shown at the end of the line
// before: it gets a space and is not examined. An item that begins at `last`
// may take the byte behind it; for a whole line that is the look-ahead byte,
// which lets a 2-byte character straddle the line end.
inline ColumnEnd write_char_column(char* out, const unsigned char* bytes, int carry, int first,
                                   int last, const ColumnRules& rules) {
  ColumnEnd end{0, 0, false};
  int p = first;
  if (carry) {
    out[end.length++] = ' ';
    ++p;
  }
  while (p <= last) {
    end.last_item_start = end.length;
    ColumnItem item = write_item(out + end.length, bytes + p, rules);
    end.length += item.written;
    end.crossed = p + item.taken > last + 1;
    p += item.taken;
  }
  return end;
}
