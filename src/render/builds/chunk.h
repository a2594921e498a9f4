// The scalar half of the kernel of the bulk renderer, shared by all its
// builds: the settings as one of a few modes, the walk that decides the pairs
// of a block of four lines from bit masks (bit q stands for byte q of the
// block), the address digits, the extra spaces of /N, and the chunk around
// the blocks. No vector type appears here: each build includes this before
// it switches to its own instruction set, so that whatever the compiler does
// not inline runs on any processor.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "byte_lanes.h"
#include "dump_text.h"
#include "encoded_characters.h"
#include "encoded_ranges.h"
#include "kernel_tables.h"
#include "settings.h"

// ---- The settings as a mode --------------------------------------------------------

// Which pairs the column forms: Shift-JIS characters, only the gaiji
// characters that /G hides before /A is asked (/A /G), none (/A), or JIS
// codes (/J, which asks neither /G nor /A); in the other encodings EUC-JP
// or UTF-8 characters, or none (/A), where a byte alone shows only from
// 20h to 7Eh.
enum class Pairs : unsigned char { shift_jis, gaiji_only, none, jis, euc_jp, utf8, encoded_none };

struct Mode {
  Pairs pairs = Pairs::none;
  bool hide_gaiji = false;  // /G with Shift-JIS, EUC-JP or UTF-8 characters
  bool pc98 = false;        // /N, where a pair can take the extra space
};

constexpr bool operator==(const Mode& a, const Mode& b) {
  return a.pairs == b.pairs && a.hide_gaiji == b.hide_gaiji && a.pc98 == b.pc98;
}

constexpr bool is_encoded(Mode mode) {
  return mode.pairs == Pairs::euc_jp || mode.pairs == Pairs::utf8 ||
         mode.pairs == Pairs::encoded_none;
}

// The settings that the kernel's loops depend on, as the bits of a number.
enum SettingBit : unsigned {
  setting_jis = 1,
  setting_ascii_only = 2,
  setting_no_gaiji = 4,
  setting_pc98 = 8,
  setting_euc_jp = 16,
  setting_utf8 = 32
};
inline constexpr unsigned setting_combinations = 64;

// The mode that a combination of settings comes to. /J asks neither /G nor
// /A; under /A no pair can take the extra space of /N, and /G keeps the
// gaiji characters it hides as the only pairs. In EUC-JP and UTF-8 /N
// changes nothing, and /A leaves every byte alone.
constexpr Mode mode_of_settings(unsigned settings) {
  const bool pc98 = (settings & setting_pc98) != 0;
  const bool no_gaiji = (settings & setting_no_gaiji) != 0;
  if (settings & (setting_euc_jp | setting_utf8)) {
    if (settings & setting_ascii_only) return {Pairs::encoded_none, false, false};
    return {settings & setting_utf8 ? Pairs::utf8 : Pairs::euc_jp, no_gaiji, false};
  }
  if (settings & setting_jis) return {Pairs::jis, false, pc98};
  if (settings & setting_ascii_only)
    return no_gaiji ? Mode{Pairs::gaiji_only, true, false} : Mode{Pairs::none, false, false};
  return {Pairs::shift_jis, no_gaiji, pc98};
}

// Every mode some combination of settings comes to, each once, in the
// order of the combinations; each build has one loop for each, with no
// test of a setting inside.
struct Modes {
  Mode of[setting_combinations];
  unsigned count = 0;
  unsigned index_of_settings[setting_combinations] = {};
  constexpr Modes() : of() {
    for (unsigned settings = 0; settings < setting_combinations; ++settings) {
      const Mode mode = mode_of_settings(settings);
      unsigned m = 0;
      while (m < count && !(of[m] == mode)) ++m;
      if (m == count) of[count++] = mode;
      index_of_settings[settings] = m;
    }
  }
};
inline constexpr Modes modes;
inline constexpr unsigned mode_count = modes.count;

inline unsigned current_settings() {
  return (opt_jis ? setting_jis : 0u) | (opt_ascii_only ? setting_ascii_only : 0u) |
         (opt_no_gaiji ? setting_no_gaiji : 0u) | (opt_pc98 ? setting_pc98 : 0u) |
         (dump_encoding() == Encoding::euc_jp ? setting_euc_jp : 0u) |
         (dump_encoding() == Encoding::utf8 ? setting_utf8 : 0u);
}

// The index in `modes` of the current settings' mode.
inline unsigned current_mode() {
  return modes.index_of_settings[current_settings()];
}

// ---- The walk over a block -----------------------------------------------------------

// The walk takes the first of a run of candidates, skips the second as its
// trail byte, takes the third and so on; a byte that begins no pair ends the
// run. So the starts are the candidates at an even distance from the
// beginning of their run. Adding the beginnings of the runs that begin at
// even bytes clears exactly those runs, as the carry runs through them:
// there the starts are the even bytes, in the runs left standing the odd
// ones. A carried byte 0 is not examined: it can begin no pair.
constexpr std::uint64_t pair_starts_of_block(std::uint64_t candidates, int carry) {
  const std::uint64_t even_bytes = 0x5555555555555555ull;
  const std::uint64_t walked = candidates & ~static_cast<std::uint64_t>(carry);
  const std::uint64_t run_beginnings = walked & ~(walked << 1);
  return walked & ((walked + (run_beginnings & even_bytes)) ^ even_bytes);
}

// The carry after the last of `lines` lines of a block.
constexpr int carry_after(std::uint64_t starts, unsigned lines) {
  return static_cast<int>(starts >> (16 * lines - 1)) & 1;
}

// For each line of a block: its lanes 0 to 3 set when its last pair crosses
// its end, and its lane 0 set when its byte 0 was carried in.
constexpr std::uint64_t crossed_lanes(std::uint64_t starts) {
  return ((starts >> 15) & block_line_starts) * 0xF;
}

// ---- Address digits -------------------------------------------------------------------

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

// ---- A chunk --------------------------------------------------------------------

// What passes from line to line while a chunk is built.
struct ChunkState {
  bool guides;            // /H
  std::uint32_t address;  // of the next line
  std::uint64_t page;     // page_digits(address)
  int carry;              // 0 or 1 in Shift-JIS, up to look_ahead_bytes() in the other encodings
};

// A line at a multiple of 100h begins a new page of address digits and,
// under /H, has the column header block before it.
inline char* start_line(char* out, ChunkState& state) {
  if ((state.address & 0xFF) != 0) return out;
  state.page = page_digits(state.address);
  return state.guides ? put_column_header(out) : out;
}

inline void put_address_digits(char* line, std::uint64_t page, unsigned line_in_page) {
  // Put together digit by digit from the low byte up.
  const std::uint64_t word = in_lane_order(page | line_digit_words.of_line[line_in_page]);
  std::memcpy(line, &word, sizeof word);
}

// Under /N a shown PC-98 half-width character takes one more position, a
// space behind it, which moves every later position of the line. The line
// was written without them: its column from column 60, 16 or 17 positions
// (17 when `crossed`), then the line end. `spaced` has bit q set for each
// such character that begins at position q. Out of line: it is rare even
// under /N. Writes up to 40 bytes behind the line's end; returns that end.
[[gnu::noinline]] inline char* insert_extra_spaces(char* line_text, unsigned spaced,
                                                   unsigned crossed) {
  char column[64] = {};
  std::memcpy(column, line_text + column_start, 20);
  const unsigned length = 16 + crossed + 3;
  char* out = line_text + column_start;
  unsigned from = 0;
  for (; spaced != 0; spaced &= spaced - 1) {
    const unsigned behind = static_cast<unsigned>(std::countr_zero(spaced)) + 2;
    std::memcpy(out, column + from, 24);
    out += behind - from;
    *out++ = ' ';
    from = behind;
  }
  std::memcpy(out, column + from, 24);
  return out + (length - from);
}

// Renders `lines` lines from `data` to `out` and returns the end of the
// text. It may read the 64 bytes of every block that holds one of the lines
// and the 16 bytes behind them, and may write up to 120 bytes from the start
// of each line, whatever the line's length.
using BlockRun = char* (*)(char* out, const unsigned char* data, unsigned lines, ChunkState& state);

// The bulk renderer around a block run: the whole blocks that more lines
// follow are rendered in place, where every byte read is one of the chunk
// and every byte written beyond a line is overwritten by the lines behind
// it; the last lines from copies, so that no wide load reads beyond the
// look-ahead byte and no wide store writes beyond the text.
inline int render_lines_in_blocks(BlockRun run, char* output, std::int32_t address,
                                  const unsigned char* data, int carry, unsigned count) {
  if (count == 0) {
    con_write_block(output, 0);
    return carry;
  }
  ChunkState state{opt_guides != 0, static_cast<std::uint32_t>(address),
                   page_digits(static_cast<std::uint32_t>(address)), carry};
  const unsigned in_place = (count - 1) / block_lines * block_lines;
  char* out = output;
  if (in_place > 0) out = run(out, data, in_place, state);

  unsigned rest = count - in_place;
  const unsigned char* rest_lines = data + 16 * in_place;
  while (rest > 0) {
    const unsigned lines = rest < block_lines ? rest : block_lines;
    unsigned char rest_data[block_bytes + 32] = {};
    std::memcpy(rest_data, rest_lines,
                16 * lines + static_cast<unsigned>(look_ahead_bytes(opt_encoding)));
    // Four lines of 88 bytes at most, one column header block among them,
    // and what the last line may write behind its end.
    char rest_text[block_lines * 88 + 160 + 128];
    const char* rest_end = run(rest_text, rest_data, lines, state);
    const auto rest_length = static_cast<std::size_t>(rest_end - rest_text);
    std::memcpy(out, rest_text, rest_length);
    out += rest_length;
    rest -= lines;
    rest_lines += 16 * lines;
  }

  con_write_block(output, static_cast<std::size_t>(out - output));
  return state.carry;
}
