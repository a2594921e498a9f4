// What the vector builds of the bulk renderer share. They work on blocks of
// four lines, 64 bytes, and decide the pairs of a whole block at once with
// bit masks (bit q stands for byte q of the block): one mask of the bytes
// that may begin a pair, one of the bytes that may end one, and the run
// trick below that finds where the walk takes its pairs. The one bit of
// carry passes from block to block. What a vector build does itself is to
// classify the bytes, form the hex digits and blend the character column.
//
// Plain inline functions: a build for a wider instruction set inlines them,
// and a copy that is not inlined runs on any x86-64 processor.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "char_column.h"
#include "dump_text.h"
#include "settings.h"

// The words below are put together lane by lane in little-endian order; the
// vector builds exist for x86 only.
static_assert(std::endian::native == std::endian::little);

inline constexpr unsigned block_lines = 4;
inline constexpr unsigned block_bytes = 16 * block_lines;

// Bit 0 of every line of a block.
inline constexpr std::uint64_t block_line_starts = 0x0001000100010001ull;

// Every byte value repeated 64 times, for the vector constants. Defined in
// a file of its own: a build that cannot see the values loads a constant
// where it is used, often as part of the instruction, where g++ would build
// a repeated byte anew at each use, with two of its three instructions on the
// shuffle port that the builds need most.
extern const std::uint8_t (&repeated_bytes)[256][64];

// ---- Settings ------------------------------------------------------------------

struct BlockRules {
  bool jis;         // /J: pairs of JIS bytes, shown converted
  bool pc98;        // /N: some pairs take an extra space
  bool no_gaiji;    // /G: gaiji pairs show ".."
  bool ascii_only;  // /A: no pairs, except gaiji pairs under /G
  bool guides;      // /H: column header block before every line at 100h
  ColumnRules column;
};

inline BlockRules current_block_rules() {
  return {opt_jis != 0,      opt_pc98 != 0,
          opt_no_gaiji != 0, opt_ascii_only != 0,
          opt_guides != 0,   current_column_rules(ColumnOrder::gaiji_before_ascii_only)};
}

// ---- The walk over a block -------------------------------------------------------

// The bytes of a block by what they may do.
struct BlockClasses {
  std::uint64_t begins;  // may begin a pair
  std::uint64_t ends;    // may end one
  std::uint64_t hides;   // a pair it begins shows as ".."
  std::uint64_t spaces;  // a pair it begins may take the extra space of /N
};

struct BlockWalk {
  std::uint64_t starts;   // a pair begins at the byte
  std::uint64_t seconds;  // the byte is the second of a pair (bit 0: carried in)
};

// The walk takes the first of a run of candidates, skips the second as its
// trail byte, takes the third and so on; a byte that begins no pair ends the
// run. So the starts are the candidates at an even distance from the
// beginning of their run. Adding the beginnings of the runs that begin at
// even bytes clears exactly those runs, as the carry runs through them:
// what the sum clears are the even runs, what it keeps the odd ones.
constexpr std::uint64_t pair_starts_of_block(std::uint64_t candidates) {
  const std::uint64_t even_bytes = 0x5555555555555555ull;
  const std::uint64_t run_beginnings = candidates & ~(candidates << 1);
  const std::uint64_t even_runs = candidates & ~(candidates + (run_beginnings & even_bytes));
  const std::uint64_t odd_runs = candidates & ~even_runs;
  return (even_runs & even_bytes) | (odd_runs & ~even_bytes);
}

// A carried byte 0 is not examined: it can begin no pair.
constexpr BlockWalk walk_block(const BlockClasses& classes, bool next_may_end, int carry) {
  const std::uint64_t ends_behind =
      (classes.ends >> 1) | (static_cast<std::uint64_t>(next_may_end) << 63);
  const std::uint64_t candidates =
      classes.begins & ends_behind & ~static_cast<std::uint64_t>(carry);
  const std::uint64_t starts = pair_starts_of_block(candidates);
  return {starts, (starts << 1) | static_cast<std::uint64_t>(carry)};
}

// The 16 bits of line `line` of a block mask.
constexpr unsigned line_bits(std::uint64_t mask, unsigned line) {
  return static_cast<unsigned>(mask >> (16 * line)) & 0xFFFFu;
}

// ---- The fixed parts of a line ---------------------------------------------------

// Where each of the first 64 columns of a line comes from: the address
// (written on its own), a fixed character, the high or the low hex digit of
// byte k, or position k of the character column.
enum class HeadSource : unsigned char { address, fixed, high_digit, low_digit, column };

struct HeadColumn {
  HeadSource source;
  unsigned char index;  // k
  char fixed;
};

constexpr HeadColumn head_column(int c) {
  if (c < 8) return {HeadSource::address, static_cast<unsigned char>(c), 0};
  if (c == 8) return {HeadSource::fixed, 0, ':'};
  if (c < 10) return {HeadSource::fixed, 0, ' '};
  if (c < 58) {
    const auto k = static_cast<unsigned char>((c - 10) / 3);
    switch ((c - 10) % 3) {
      case 0:
        return {HeadSource::high_digit, k, 0};
      case 1:
        return {HeadSource::low_digit, k, 0};
      default:
        return {HeadSource::fixed, 0, k == 7 ? '-' : ' '};
    }
  }
  if (c < 60) return {HeadSource::fixed, 0, ' '};
  return {HeadSource::column, static_cast<unsigned char>(c - 60), 0};
}

// The shuffle index of column c of a line for the builds that shuffle the
// hex digits into place 16 columns at a time: columns 16j to 16j + 15 take
// their digits from one 16-byte source each, the digit pairs of bytes 0 to 7
// (j = 0, 1), of bytes 7 (low digit only) to 14 (j = 2), of bytes 8 to 15
// (j = 3). The digits stand in a source as high, low, high, low...; a column
// that takes none gets 80h, which the shuffle turns into 00h for the template
// to fill.
constexpr signed char head_shuffle_index(int c) {
  constexpr int digit_offset_of_part[4] = {0, 0, 15, 16};
  const HeadColumn column = head_column(c);
  const bool takes_digit =
      column.source == HeadSource::high_digit || column.source == HeadSource::low_digit;
  if (!takes_digit) return static_cast<signed char>(0x80);
  const int digit = 2 * column.index + (column.source == HeadSource::low_digit ? 1 : 0);
  return static_cast<signed char>(digit - digit_offset_of_part[c / 16]);
}

// The fixed characters of the first 64 columns, 00h in every other one.
struct HeadTemplate {
  alignas(64) char bytes[64];
  constexpr HeadTemplate() : bytes() {
    for (int c = 0; c < 64; ++c) {
      const HeadColumn column = head_column(c);
      if (column.source == HeadSource::fixed) bytes[c] = column.fixed;
    }
  }
};
inline constexpr HeadTemplate head_template;

inline constexpr char hex_digits[] = "0123456789ABCDEF";

// The eight address digits of a line, as one word: the first six belong to
// the line's page of 100h bytes, the seventh counts the lines in the page,
// the eighth is always 0.
constexpr std::uint64_t page_digits(std::uint32_t address) {
  std::uint64_t word = 0;
  for (int i = 0; i < 6; ++i) {
    const unsigned nibble = (address >> (28 - 4 * i)) & 15u;
    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(hex_digits[nibble])) << (8 * i);
  }
  return word;
}

struct LineDigitWords {
  std::uint64_t of_line[16];
  constexpr LineDigitWords() : of_line() {
    for (int n = 0; n < 16; ++n) {
      of_line[n] = static_cast<std::uint64_t>(static_cast<unsigned char>(hex_digits[n])) << 48 |
                   static_cast<std::uint64_t>('0') << 56;
    }
  }
};
inline constexpr LineDigitWords line_digit_words;

// The byte that fills the seventeenth position when a pair crosses the line
// end, then the line end; as one word, the bytes from column 76 on.
// Without a crossing pair the line end moves one place forward.
constexpr std::uint32_t line_end_word(unsigned char seventeenth, int crossed) {
  const std::uint32_t crossing = 0x0A0D2000u | seventeenth;
  return crossing >> (8 - 8 * crossed);
}

// The second Shift-JIS byte of a JIS pair, by the parity of its first byte.
struct JisSecondBytes {
  unsigned char of[2][256];
  constexpr JisSecondBytes() : of() {
    for (int v = 0x21; v <= 0x7E; ++v) {
      of[0][v] = jis_to_shift_jis(0x22, static_cast<unsigned char>(v)).second;
      of[1][v] = jis_to_shift_jis(0x21, static_cast<unsigned char>(v)).second;
    }
  }
};
inline constexpr JisSecondBytes jis_second_bytes;

// What the seventeenth position shows when the pair at byte 15 crosses.
inline unsigned char seventeenth_shown(const unsigned char* line, bool hidden,
                                       const BlockRules& rules) {
  if (rules.jis) return jis_second_bytes.of[line[15] & 1][line[16]];
  return hidden ? '.' : line[16];
}

// ---- A chunk --------------------------------------------------------------------

// What passes from line to line while a chunk is built.
struct ChunkState {
  BlockRules rules;
  std::uint32_t address;  // of the next line
  std::uint64_t page;     // page_digits(address)
  int carry;
};

// A line at a multiple of 100h begins a new page of address digits and,
// under /H, has the column header block before it.
inline char* start_line(char* out, ChunkState& state) {
  if ((state.address & 0xFF) != 0) return out;
  state.page = page_digits(state.address);
  return state.rules.guides ? put_column_header(out) : out;
}

inline void put_address_digits(char* line, const ChunkState& state) {
  const std::uint64_t word = state.page | line_digit_words.of_line[(state.address >> 4) & 15];
  std::memcpy(line, &word, sizeof word);
}

// A line in which a pair may take the extra space of /N: the column item by
// item from column 60 on, as the space moves every later position, then the
// line end. Returns the end of the line.
inline char* put_spaced_column(char* line_text, const unsigned char* line, unsigned starts,
                               int carry_in, const ColumnRules& rules) {
  char* column = line_text + 60;
  if (carry_in) column[0] = ' ';
  const ColumnEnd end = write_items(column + carry_in, line, starts, carry_in, 15, rules);
  char* after = column + carry_in + end.length;
  after[0] = ' ';
  after[1] = '\r';
  after[2] = '\n';
  return after + 3;
}

// The rest of a line whose column was blended whole: the seventeenth
// position and the line end. Returns the end of the line.
inline char* put_line_end(char* line_text, const unsigned char* line, const BlockWalk& walk,
                          std::uint64_t hidden_starts, unsigned in_block, const BlockRules& rules) {
  const int crossed = static_cast<int>(walk.starts >> (16 * in_block + 15)) & 1;
  const bool hidden = ((hidden_starts >> (16 * in_block + 15)) & 1) != 0;
  const std::uint32_t word = line_end_word(seventeenth_shown(line, hidden, rules), crossed);
  std::memcpy(line_text + 76, &word, sizeof word);
  return line_text + 79 + crossed;
}

// What the walk of a block tells each of its lines.
struct BlockColumns {
  BlockWalk walk;
  std::uint64_t hidden;  // starts of pairs that show ".."
  std::uint64_t spaced;  // starts of pairs that may take the extra space of /N
};

inline BlockColumns walk_block_columns(const BlockClasses& classes, unsigned char after_block,
                                       const ChunkState& state) {
  const BlockWalk walk =
      walk_block(classes, may_end_pair(after_block, state.rules.column), state.carry);
  return {walk, walk.starts & classes.hides, walk.starts & classes.spaces};
}

// A line in which a pair may take the extra space of /N gets its column
// again, item by item.
inline bool line_is_spaced(const BlockColumns& columns, unsigned in_block) {
  return line_bits(columns.spaced, in_block) != 0;
}

// Out of line: it is rare even under /N, and large.
[[gnu::noinline]] inline char* put_spaced_line(char* line_text, const unsigned char* line,
                                               unsigned starts, int carry_in, ColumnRules rules) {
  return put_spaced_column(line_text, line, starts, carry_in, rules);
}

inline char* put_spaced_line_column(char* line_text, const unsigned char* line,
                                    const BlockColumns& columns, unsigned in_block,
                                    const ChunkState& state) {
  const int carry_in = static_cast<int>(line_bits(columns.walk.seconds, in_block) & 1);
  return put_spaced_line(line_text, line, line_bits(columns.walk.starts, in_block), carry_in,
                         state.rules.column);
}

// Completes line `in_block` of a block, whose first 80 columns the vector
// build has written with its character column blended whole: the address,
// then either the seventeenth position and the line end, or the spaced
// column. Returns the end of the line.
inline char* finish_line(char* line_text, const unsigned char* line, const BlockColumns& columns,
                         unsigned in_block, ChunkState& state) {
  put_address_digits(line_text, state);
  if (line_is_spaced(columns, in_block)) {
    line_text = put_spaced_line_column(line_text, line, columns, in_block, state);
  } else {
    line_text = put_line_end(line_text, line, columns.walk, columns.hidden, in_block, state.rules);
  }
  state.address += 16;
  return line_text;
}

// The same for a build that has written the line end as well.
inline char* finish_ended_line(char* line_text, const unsigned char* line,
                               const BlockColumns& columns, unsigned in_block, ChunkState& state) {
  put_address_digits(line_text, state);
  if (line_is_spaced(columns, in_block)) {
    line_text = put_spaced_line_column(line_text, line, columns, in_block, state);
  } else {
    line_text += 79 + (line_bits(columns.walk.starts, in_block) >> 15);
  }
  state.address += 16;
  return line_text;
}

// The carry after the last of `lines` lines of a block.
constexpr int carry_after(const BlockWalk& walk, unsigned lines) {
  return static_cast<int>(walk.starts >> (16 * lines - 1)) & 1;
}

// Renders `lines` lines from `data` to `out` and returns the end of the
// text. It may read the 64 bytes of every block that holds one of the lines
// and the byte behind them, and may write up to 80 bytes from the start of
// each line, whatever the line's length.
using BlockRun = char* (*)(char* out, const unsigned char* data, unsigned lines, ChunkState& state);

// The bulk renderer around a block run: the whole blocks that more lines
// follow are rendered in place; the last one to four lines from copies, so
// that no wide load reads beyond the look-ahead byte and no wide store
// writes beyond the text.
inline int render_lines_in_blocks(BlockRun run, char* output, std::int32_t address,
                                  const unsigned char* data, int carry, unsigned count) {
  if (count == 0) {
    con_write_block(output, 0);
    return carry;
  }
  ChunkState state{current_block_rules(), static_cast<std::uint32_t>(address),
                   page_digits(static_cast<std::uint32_t>(address)), carry};
  const unsigned in_place = (count - 1) / block_lines * block_lines;
  char* out = output;
  if (in_place > 0) out = run(out, data, in_place, state);

  const unsigned rest = count - in_place;
  unsigned char rest_data[block_bytes + 1] = {};
  std::memcpy(rest_data, data + 16 * in_place, 16 * rest + 1);
  // Four lines of 88 bytes at most, one column header block among them.
  char rest_text[block_lines * 88 + 160 + 16];
  const char* rest_end = run(rest_text, rest_data, rest, state);
  const auto rest_length = static_cast<std::size_t>(rest_end - rest_text);
  std::memcpy(out, rest_text, rest_length);
  out += rest_length;

  con_write_block(output, static_cast<std::size_t>(out - output));
  return state.carry;
}
