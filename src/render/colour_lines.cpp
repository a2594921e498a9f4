#include "colour_lines.h"

#include <cstring>

#include "builds/chunk.h"
#include "byte_lanes.h"
#include "char_column.h"
#include "colour_lines_whole.h"
#include "dump_text.h"
#include "encoded_column.h"
#include "render_lines.h"
#include "settings.h"

namespace {

// ---- Classes -------------------------------------------------------------------------

constexpr ColourClass control_class(unsigned char c) {
  if (c == 0x00) return colour_zero;
  if (c < 0x20 || c == 0x7F) return colour_control;
  if (c < 0x7F) return colour_ascii;
  return colour_other;
}

// A byte that the column shows by itself. A half-width katakana is a
// character of its own in Shift-JIS; in EUC-JP and UTF-8 a lone A1h to DFh
// shows "." like every other byte outside ASCII.
struct AloneClasses {
  unsigned char shift_jis[256];
  unsigned char encoded[256];
  constexpr AloneClasses() : shift_jis(), encoded() {
    for (int v = 0; v < 256; ++v) {
      const auto c = static_cast<unsigned char>(v);
      encoded[v] = control_class(c);
      shift_jis[v] = c >= 0xA1 && c <= 0xDF ? colour_character : control_class(c);
    }
  }
};
inline constexpr AloneClasses alone_classes;

// The class of the character that the last line crossed its end with, for
// the bytes of it that the next line shows as blanks. It passes from line to
// line beside the carry, across chunks and renderers, as the dump goes on.
unsigned char carried_class = colour_character;

// The classes of one line: a slot's for its hex pair (colour_blank where no
// byte is shown), and one for each cell of the column, in order
// (colour_blank for the blanks before a range and the extra spaces of /N,
// which take the colour of what stands before them).
struct LineClasses {
  unsigned char slot[16];
  unsigned char cell[32];
  int cells;
};

// The pairs the walk takes, as write_char_column() takes them; under /N and
// at the ends of a range, where a line's cells are not its bytes. Returns
// the carry for the next line.
int classify_shift_jis_walk(LineClasses& classes, const unsigned char* bytes, int carry, int first,
                            int last, const ColumnRules& rules, bool behind_last_readable,
                            bool cut_shows_dot) {
  std::memset(classes.slot, colour_blank, sizeof classes.slot);
  int cells = 0;
  for (int k = 0; k < first; ++k) classes.cell[cells++] = colour_blank;
  int from = first;
  if (carry) {
    classes.slot[from++] = carried_class;
    classes.cell[cells++] = carried_class;
  }
  const std::uint32_t starts =
      pair_starts(pair_candidates(bytes, from, last, rules, behind_last_readable), from, last);
  int crossed = 0;
  for (int p = from; p <= last;) {
    if (((starts >> p) & 1) == 0) {
      const unsigned char alone = alone_classes.shift_jis[bytes[p]];
      classes.slot[p++] = alone;
      classes.cell[cells++] = alone;
      continue;
    }
    if (p == last && cut_shows_dot) {
      // The range ends inside the character: one "." stands for it.
      classes.slot[p++] = colour_other;
      classes.cell[cells++] = colour_other;
      continue;
    }
    const bool hidden = (byte_classes.bits[bytes[p]] & rules.hidden_class) != 0;
    const unsigned char pair = hidden ? colour_other : colour_character;
    classes.slot[p] = pair;
    if (p < last) classes.slot[p + 1] = pair;
    classes.cell[cells++] = pair;
    classes.cell[cells++] = pair;
    if (extra_space_after(shown_pair(bytes[p], bytes[p + 1], rules), rules))
      classes.cell[cells++] = colour_blank;
    if (p == last) {
      carried_class = pair;
      crossed = 1;
    }
    p += 2;
  }
  classes.cells = cells;
  return crossed;
}

// As write_encoded_column() walks: a character's bytes each take a cell.
// Returns the carry for the next line: the bytes of it that the last
// character took.
int classify_encoded(LineClasses& classes, const unsigned char* bytes, int carry, int first,
                     int last, const EncodedRules& rules) {
  std::memset(classes.slot, colour_blank, sizeof classes.slot);
  int cells = 0;
  for (int k = 0; k < first; ++k) classes.cell[cells++] = colour_blank;
  int p = first;
  for (; p < first + carry && p <= last; ++p) {
    classes.slot[p] = carried_class;
    classes.cell[cells++] = carried_class;
  }
  while (p <= last) {
    const EncodedCharacter character = encoded_character(bytes + p, rules);
    unsigned char shown = character.form == 0 ? colour_other : colour_character;
    if (character.length == 1) shown = alone_classes.encoded[bytes[p]];
    for (int b = 0; b < character.length; ++b, ++p) {
      if (p <= 15) classes.slot[p] = shown;
      classes.cell[cells++] = shown;
    }
    if (p > last + 1) carried_class = shown;
  }
  classes.cells = cells;
  return p - last - 1;
}

// ---- The coloured text ---------------------------------------------------------------

struct Painter {
  char* out;
  unsigned in_effect;  // colour_blank: none

  // A sequence when the colour changes; a blank keeps the one in effect.
  void paint(unsigned colour) {
    const unsigned next = colour == colour_blank ? in_effect : colour;
    std::memcpy(out, sequences.of_class[next], 8);
    out += sequence_length * differs(next, in_effect);
    in_effect = next;
  }

  // Before the dash and before the line end no colour stays in effect.
  void reset() {
    std::memcpy(out, sequences.of_class[0], reset_length);
    out += reset_length * differs(in_effect, colour_blank);
    in_effect = colour_blank;
  }

  void put_slots(const char* plain, const unsigned char* slot, int from, int to) {
    for (int k = from; k < to; ++k) {
      paint(slot[k]);
      std::memcpy(out, plain + 10 + 3 * k, 3);
      out += 3;
    }
  }
};

// `plain` is the line as the renderer drew it; the coloured line goes to
// `out`, whose end comes back. Up to 8 bytes behind it may be written.
char* put_coloured_line(char* out, const char* plain, const LineClasses& classes) {
  std::memcpy(out, plain, 10);  // the address and ": "
  Painter painter{out + 10, colour_blank};
  painter.put_slots(plain, classes.slot, 0, 7);
  painter.paint(classes.slot[7]);
  std::memcpy(painter.out, plain + 31, 2);
  painter.out += 2;
  if (plain[33] == '-') painter.reset();
  *painter.out++ = plain[33];
  painter.put_slots(plain, classes.slot, 8, 16);
  *painter.out++ = ' ';
  *painter.out++ = ' ';
  for (int i = 0; i < classes.cells; ++i) {
    painter.paint(classes.cell[i]);
    *painter.out++ = plain[60 + i];
  }
  *painter.out++ = ' ';
  painter.reset();
  *painter.out++ = '\r';
  *painter.out++ = '\n';
  return painter.out;
}

// Pieces of a chunk are rendered plain into a buffer of their own before
// they are coloured into the chunk: 64 lines of 88 bytes, four column
// header blocks, and what a renderer may write behind its last line.
constexpr unsigned piece_lines = 64;
constexpr std::size_t piece_text = piece_lines * 88 + 4 * 160 + 128;

}  // namespace

void colour_range_line(char* line, const unsigned char* data, int carry, int first, int last,
                       int more_follows) {
  char plain[coloured_line_length + 1];
  std::strcpy(plain, line);
  LineClasses classes;
  if (dump_encoding() == Encoding::shift_jis) {
    classify_shift_jis_walk(classes, data, carry, first, last,
                            current_column_rules(ColumnOrder::ascii_only_before_gaiji), false,
                            more_follows == 0);
  } else {
    // The bytes behind the range count as 00h unless more lines follow, as
    // the column reads them.
    unsigned char window[16 + 4] = {};
    const int readable = last + 1 + (more_follows ? look_ahead_bytes(dump_encoding()) : 0);
    for (int k = first; k < readable; ++k) window[k] = data[k];
    classify_encoded(classes, window, carry, first, last, current_encoded_rules());
  }
  *put_coloured_line(line, plain, classes) = '\0';
}

namespace {

// What the pass for every processor needs of each byte value under the
// rules in force, in one byte: bit 0 it may begin a pair, bit 1 it may end
// one, bit 2 a pair it begins is hidden; bits 4 to 6 its colour alone.
struct ByteColours {
  unsigned char of[256];
};

ByteColours byte_colours_for(const ColumnRules& rules) {
  ByteColours table{};
  for (int v = 0; v < 256; ++v) {
    const auto c = static_cast<unsigned char>(v);
    table.of[v] = static_cast<unsigned char>(
        (may_begin_pair(c, rules) ? 1 : 0) | (may_end_pair(c, rules) ? 2 : 0) |
        ((byte_classes.bits[c] & rules.hidden_class) != 0 ? 4 : 0) |
        alone_classes.shift_jis[c] << 4);
  }
  return table;
}

// Lanes of 00h or FFh from the bits of a byte.
struct SpreadBits {
  std::uint64_t of[256];
  constexpr SpreadBits() : of() {
    for (int v = 0; v < 256; ++v)
      for (int i = 0; i < 8; ++i)
        if ((v >> i) & 1) of[v] |= 0xFFull << (8 * i);
  }
};
inline constexpr SpreadBits spread_bits;

constexpr std::uint64_t lanes_of(unsigned char value) {
  return bit_0_of_each_lane * value;
}

// A whole line in the order of the walk: hex pair and cell k are byte k's.
// Eight bytes at a time, as the lanes of a word. Returns whether its last
// pair crosses its end.
bool classify_whole_line(unsigned char (&classes)[16], const unsigned char* bytes, int carry,
                         unsigned char carried, const ByteColours& table) {
  std::uint64_t info[2] = {0, 0};
  std::uint64_t next[2] = {0, 0};
  for (int q = 0; q < 8; ++q) {
    info[0] |= static_cast<std::uint64_t>(table.of[bytes[q]]) << (8 * q);
    info[1] |= static_cast<std::uint64_t>(table.of[bytes[q + 8]]) << (8 * q);
  }
  next[0] = info[0] >> 8 | info[1] << 56;
  next[1] = info[1] >> 8 | static_cast<std::uint64_t>(table.of[bytes[16]]) << 56;
  std::uint32_t candidates = 0, hides = 0;
  for (int h = 0; h < 2; ++h) {
    candidates |= lane_bits(info[h] & next[h] >> 1 & bit_0_of_each_lane) << (8 * h);
    hides |= lane_bits(info[h] >> 2 & bit_0_of_each_lane) << (8 * h);
  }
  const auto starts = static_cast<std::uint32_t>(pair_starts_of_block(candidates, carry));
  const std::uint32_t shown = starts | starts << 1;
  const std::uint32_t hidden = (starts & hides) | (starts & hides) << 1;
  for (int h = 0; h < 2; ++h) {
    const std::uint64_t in_pair = spread_bits.of[(shown >> (8 * h)) & 0xFF];
    const std::uint64_t hidden_pair = spread_bits.of[(hidden >> (8 * h)) & 0xFF];
    const std::uint64_t pair =
        lanes_of(colour_character) ^ (hidden_pair & lanes_of(colour_character ^ colour_other));
    const std::uint64_t alone = info[h] >> 4 & lanes_of(7);
    const std::uint64_t word = in_lane_order((alone & ~in_pair) | (pair & in_pair));
    std::memcpy(classes + 8 * h, &word, 8);
  }
  if (carry) classes[0] = carried;
  return ((starts >> 15) & 1) != 0;
}

}  // namespace

// Locals rather than `lines`: the stores through `out` might change it.
char* colour_whole_lines(char* out, WholeLines& lines) {
  const ByteColours table =
      byte_colours_for(current_column_rules(ColumnOrder::gaiji_before_ascii_only));
  const char* plain = lines.plain;
  const unsigned char* data = lines.data;
  std::uint32_t address = lines.address;
  int carry = lines.carry;
  unsigned char carried = lines.carried_class;
  const bool guides = lines.guides;
  for (unsigned i = lines.count; i > 0; --i, address += 16, data += 16) {
    if (guides && (address & 0xFF) == 0) {
      std::memcpy(out, plain, header_text_length + separator_text_length);
      out += header_text_length + separator_text_length;
      plain += header_text_length + separator_text_length;
    }
    unsigned char classes[16];
    const bool crossed = classify_whole_line(classes, data, carry, carried, table);
    const auto slot_of_plain = [plain](int k, char* at) { std::memcpy(at, plain + 10 + 3 * k, 4); };
    out = put_painted_line(out, plain, classes, slot_of_plain, plain + 60, plain[76], crossed);
    plain += 79 + (crossed ? 1 : 0);
    carry = crossed ? 1 : 0;
    if (crossed) carried = classes[15];
  }
  lines.address = address;
  lines.carry = carry;
  lines.carried_class = carried;
  return out;
}

int render_coloured_lines(const RenderBuild& build, char* output, std::int32_t address,
                          const unsigned char* data, int carry, unsigned count) {
  const bool shift_jis = dump_encoding() == Encoding::shift_jis;
  const RenderLinesFunction plain = plain_renderer(build);
  const bool cells_are_bytes = shift_jis && opt_pc98 == 0;
  // A build's own pass knows the Shift-JIS pairs, hidden or not; /J and /A
  // take the pass for every processor.
  const ColourLinesFunction colour_pass =
      opt_jis == 0 && opt_ascii_only == 0 ? build.colour : colour_whole_lines;
  const ColumnRules rules = current_column_rules(ColumnOrder::gaiji_before_ascii_only);
  const EncodedRules encoded_rules = current_encoded_rules();
  auto line_address = static_cast<std::uint32_t>(address);
  char* out = output;
  while (count > 0) {
    const unsigned lines = count < piece_lines ? count : piece_lines;
    char piece[piece_text];
    int carry_after = carry;
    if (!cells_are_bytes || colours_plain_lines(colour_pass)) {
      hold_dump_writes(true);
      carry_after = plain(piece, static_cast<std::int32_t>(line_address), data, carry, lines);
      hold_dump_writes(false);
    }
    if (cells_are_bytes) {
      WholeLines whole{piece, data,          lines,           line_address,
                       carry, carried_class, opt_guides != 0, opt_no_gaiji != 0};
      out = colour_pass(out, whole);
      carried_class = whole.carried_class;
      carry_after = whole.carry;
      line_address += 16 * lines;
      data += 16 * lines;
    } else {
      const char* from = piece;
      for (unsigned i = 0; i < lines; ++i, line_address += 16, data += 16) {
        if (opt_guides && (line_address & 0xFF) == 0) {
          std::memcpy(out, from, header_text_length + separator_text_length);
          out += header_text_length + separator_text_length;
          from += header_text_length + separator_text_length;
        }
        LineClasses classes;
        if (shift_jis) {
          carry = classify_shift_jis_walk(classes, data, carry, 0, 15, rules, true, false);
        } else {
          carry = classify_encoded(classes, data, carry, 0, 15, encoded_rules);
        }
        out = put_coloured_line(out, from, classes);
        from += 63 + classes.cells;
      }
    }
    carry = carry_after;
    count -= lines;
  }
  con_write_block(output, static_cast<std::size_t>(out - output));
  return carry;
}
