// The bulk renderer without vector instructions, for any processor: the
// build that render_lines() takes where no vector build exists.
#include <bit>
#include <cstddef>
#include <cstring>

#include "char_column.h"
#include "dump_text.h"
#include "render_lines_builds.h"
#include "render_lines_tables.h"

// The same lines as the reference, built with fewer and wider steps and
// without a branch on the bytes in the common cases:
// - the fixed columns of a line come from one template copy, then the hex
//   digits from hex_pairs;
// - a line of bytes below 80h (without /J none of them can begin a pair)
//   shows its column eight bytes at a time;
// - any other line looks up the pair flags of its bytes (one table for each
//   combination of settings, made from the column rules by the compiler),
//   finds where the walk takes its pairs all at once, and blends the pairs'
//   bytes (or "..", or the converted bytes under /J) over the bytes shown
//   alone: without /N every item fills exactly the positions of its bytes.
// - only a line in which a pair may get the extra space of /N is written
//   item by item, since that space moves every later position.

namespace {

// Columns 0 to 63 of a line: the address placeholder, ": ", the blank slots
// with "-" in column 33, two spaces, and four bytes that the character
// column (16 bytes at least) overwrites. Copied as a whole, then filled in.
constexpr char line_template[64 + 1] =
    "00000000: "
    "                       -                        "
    "  "
    "    ";
static_assert(line_template[33] == '-' && line_template[58] == ' ' && line_template[59] == ' ');

// Eight bytes as one word, byte i in bits 8i to 8i + 7 (lane i) whatever the
// byte order of the host.
std::uint64_t load_word(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

void store_word(char* p, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(p, &word, sizeof word);
}

constexpr std::uint64_t lanes(unsigned char byte) {
  return 0x0101010101010101ull * byte;
}

// Eight bytes below 80h as they show: printable ones as themselves, the rest
// (control bytes and 7Fh) as ".". No lane carries into the next because every
// lane is below 80h.
std::uint64_t show_ascii_word(std::uint64_t word) {
  const std::uint64_t high = lanes(0x80);
  const std::uint64_t at_least_20h = word + lanes(0x60);
  const std::uint64_t at_least_7fh = word + lanes(0x01);
  const std::uint64_t hidden_high = (~at_least_20h | at_least_7fh) & high;
  const std::uint64_t hidden = (hidden_high >> 7) * 0xFF;
  return (word & ~hidden) | (lanes('.') & hidden);
}

// Bit 0 of lane i moves to bit i: the eight lanes' flags as one byte.
std::uint32_t gather_lane_bits(std::uint64_t lanes_of_flags) {
  return static_cast<std::uint32_t>(((lanes_of_flags & lanes(1)) * 0x0102040810204080ull) >> 56);
}

char* put_fast_line_head(char* out, std::uint32_t address, const unsigned char* line) {
  std::memcpy(out, line_template, 64);
  put_hex_pair(out + 0, address >> 24);
  put_hex_pair(out + 2, address >> 16);
  put_hex_pair(out + 4, address >> 8);
  put_hex_pair(out + 6, address);
  for (int k = 0; k < 16; ++k) put_hex_pair(out + 10 + 3 * k, line[k]);
  return out + 60;
}

enum PairFlag : unsigned char {
  flag_may_begin = 1,  // may begin a pair
  flag_may_end = 2,    // may end a pair
  flag_hides = 4,      // a pair it begins is shown as ".."
  flag_may_space = 8,  // a pair it begins may get the extra space of /N
};

// The column rules of one combination of settings as one lookup per byte.
struct LineTables {
  unsigned char pair_flags[256];
  constexpr explicit LineTables(const ColumnRules& rules) : pair_flags() {
    for (int v = 0; v < 256; ++v) {
      const auto c = static_cast<unsigned char>(v);
      unsigned char flags = 0;
      if (may_begin_pair(c, rules)) flags |= flag_may_begin;
      if (may_end_pair(c, rules)) flags |= flag_may_end;
      if (may_begin_pair(c, rules)) {
        // The first shown byte of a pair does not depend on its second byte,
        // and the extra space asks at most that the second byte be small
        // enough: the pair with the smallest second byte tells both.
        const ShiftJisPair shown = shown_pair(c, 0, rules);
        if (!rules.jis && shown.first == '.') flags |= flag_hides;
        if (extra_space_after(shown, rules)) flags |= flag_may_space;
      }
      pair_flags[v] = flags;
    }
  }
};

// One table for each combination of /J, /N, /G and /A, made by the compiler.
struct AllLineTables {
  LineTables of_settings[16];
  constexpr AllLineTables()
      : of_settings{make(0), make(1), make(2),  make(3),  make(4),  make(5),  make(6),  make(7),
                    make(8), make(9), make(10), make(11), make(12), make(13), make(14), make(15)} {}
  static constexpr LineTables make(int bits) {
    return LineTables(column_rules_for(bits & 1, bits & 2, bits & 4, bits & 8,
                                       ColumnOrder::gaiji_before_ascii_only));
  }
};
constexpr AllLineTables all_line_tables;

const LineTables& current_line_tables() {
  return all_line_tables.of_settings[(opt_jis ? 1 : 0) | (opt_pc98 ? 2 : 0) |
                                     (opt_no_gaiji ? 4 : 0) | (opt_ascii_only ? 8 : 0)];
}

struct FastColumn {
  int length;
  int carry;
};

struct Singles {
  std::uint64_t shown;  // the eight bytes as single bytes show
  std::uint64_t flags;  // their pair flags, lane by lane
};

Singles look_up_singles(const unsigned char* at, const LineTables& tables) {
  Singles singles{0, 0};
  for (int i = 0; i < 8; ++i) {
    singles.shown |=
        static_cast<std::uint64_t>(static_cast<unsigned char>(shown_bytes.shown[at[i]])) << (8 * i);
    singles.flags |= static_cast<std::uint64_t>(tables.pair_flags[at[i]]) << (8 * i);
  }
  return singles;
}

// Eight positions: the bytes of taken pairs as they are, "." for both bytes
// of a hidden pair, every other byte as it shows alone.
std::uint64_t blend_word(std::uint64_t raw, std::uint64_t shown, std::uint32_t covered,
                         std::uint32_t hidden) {
  const std::uint64_t in_pair = lane_masks.of_bits[covered & 0xFF];
  const std::uint64_t dotted = lane_masks.of_bits[hidden & 0xFF];
  return (raw & in_pair & ~dotted) | (lanes('.') & dotted) | (shown & ~in_pair);
}

// Positions `from` to `from` + 7 under /J: the converted bytes of taken
// pairs, every other byte as it shows alone.
std::uint64_t blend_converted(const unsigned char* line, int from, std::uint64_t shown,
                              std::uint32_t starts) {
  std::uint64_t firsts = 0;
  std::uint64_t seconds = 0;
  for (int i = 0; i < 8; ++i) {
    const int q = from + i;
    firsts |= static_cast<std::uint64_t>(jis_tables.first[line[q]]) << (8 * i);
    // No second byte stands at position 0: nothing before the line is read.
    const int odd = q == 0 ? 0 : line[q - 1] & 1;
    seconds |= static_cast<std::uint64_t>(jis_tables.second[odd][line[q]]) << (8 * i);
  }
  const std::uint64_t first_lanes = lane_masks.of_bits[(starts >> from) & 0xFF];
  const std::uint64_t second_lanes = lane_masks.of_bits[((starts << 1) >> from) & 0xFF];
  return (firsts & first_lanes) | (seconds & second_lanes) |
         (shown & ~(first_lanes | second_lanes));
}

// The column of a line whose bytes may form pairs. Bit q of the masks stands
// for position q; bit 16 for the look-ahead byte.
FastColumn put_column(char* out, const unsigned char* line, std::uint64_t raw_low,
                      std::uint64_t raw_high, int carry, const ColumnRules& rules,
                      const LineTables& tables) {
  const Singles low = look_up_singles(line, tables);
  const Singles high = look_up_singles(line + 8, tables);
  const std::uint32_t begins = gather_lane_bits(low.flags) | gather_lane_bits(high.flags) << 8;
  const std::uint32_t ends = gather_lane_bits(low.flags >> 1) |
                             gather_lane_bits(high.flags >> 1) << 8 |
                             static_cast<std::uint32_t>(tables.pair_flags[line[16]] >> 1) << 16;
  const std::uint32_t starts = pair_starts_from_runs(begins & (ends >> 1), carry);
  const int crossed = static_cast<int>(starts >> 15);
  const auto flagged = [&](int shift) {
    return gather_lane_bits(low.flags >> shift) | gather_lane_bits(high.flags >> shift) << 8;
  };

  if ((starts & flagged(3)) != 0) {
    // An extra space moves every later position: written item by item.
    if (carry) out[0] = ' ';
    ColumnEnd end = write_items(out + carry, line, starts, carry, 15, rules);
    return {carry + end.length, crossed};
  }
  if (rules.jis) {
    const std::uint64_t column_low = blend_converted(line, 0, low.shown, starts);
    const std::uint64_t column_high = blend_converted(line, 8, high.shown, starts);
    store_word(out, column_low);
    store_word(out + 8, column_high);
    out[16] = static_cast<char>(jis_tables.second[line[15] & 1][line[16]]);
  } else {
    const std::uint32_t hides = flagged(2);
    const std::uint32_t covered = starts | starts << 1;
    const std::uint32_t hidden = (starts & hides) | (starts & hides) << 1;
    const std::uint64_t column_low = blend_word(raw_low, low.shown, covered, hidden);
    const std::uint64_t column_high = blend_word(raw_high, high.shown, covered >> 8, hidden >> 8);
    store_word(out, column_low);
    store_word(out + 8, column_high);
    // The seventeenth position; the line end covers it when no pair crosses.
    out[16] = (hidden >> 16) & 1 ? '.' : static_cast<char>(line[16]);
  }
  if (carry) out[0] = ' ';
  return {16 + crossed, crossed};
}

FastColumn put_fast_column(char* out, const unsigned char* line, int carry,
                           const ColumnRules& rules, const LineTables& tables) {
  const std::uint64_t low = load_word(line);
  const std::uint64_t high = load_word(line + 8);
  // Without /J only bytes from 81h up may begin a pair.
  if (rules.jis || ((low | high) & lanes(0x80)) != 0) {
    return put_column(out, line, low, high, carry, rules, tables);
  }
  const std::uint64_t shown_low = show_ascii_word(low);
  const std::uint64_t shown_high = show_ascii_word(high);
  store_word(out, shown_low);
  store_word(out + 8, shown_high);
  if (carry) out[0] = ' ';
  return {16, 0};
}

}  // namespace

int render_lines_portable(char* output, std::int32_t address, const unsigned char* data, int carry,
                          unsigned count) {
  const ColumnRules rules = current_column_rules(ColumnOrder::gaiji_before_ascii_only);
  const LineTables& tables = current_line_tables();
  const bool guides = opt_guides != 0;
  auto line_address = static_cast<std::uint32_t>(address);
  char* out = output;
  for (unsigned i = 0; i < count; ++i, line_address += 16, data += 16) {
    if (guides && (line_address & 0xFF) == 0) out = put_column_header(out);
    out = put_fast_line_head(out, line_address, data);
    const FastColumn column = put_fast_column(out, data, carry, rules, tables);
    out = put_line_end(out + column.length);
    carry = column.carry;
  }
  // The length is where the building stopped; nothing is measured afterwards.
  con_write_block(output, static_cast<std::size_t>(out - output));
  return carry;
}
