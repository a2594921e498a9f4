// The vector kernel of the bulk renderer, written once over the operations
// of a build (`Simd`: load, store, compare, shuffle, select, the bits of a
// mask and back) and compiled once per instruction set: each build includes
// it inside a namespace of its own, under its own target, so that no copy of
// a helper made for a wider instruction set can stand in for a narrower
// one. No #pragma once: each build's file includes it exactly once.
//
// A block is four lines, 64 bytes, in one to four registers. The bytes are
// classified in the registers; the pairs of the whole block are decided
// from the bits of those masks by the walk of chunk.h; the
// character column is blended over the bytes as they show alone, and each
// line put together from its hex digits, the fixed characters, the column
// and its end, 16 columns at a time.
//
// Besides the block's 64 bytes it loads the bytes one place and one line
// further on: one place on, each byte's successor, which may end the pair
// that the byte begins (the look-ahead byte for the block's last one); one
// line on, what a line's seventeenth position shows when its last pair
// crosses its end.

using vec = Simd::vec;
using mask = Simd::mask;
inline constexpr unsigned reg_lines = Simd::lines;
inline constexpr unsigned block_regs = block_lines / reg_lines;

inline vec repeated(unsigned char value) {
  return Simd::constant(repeated_bytes[value]);
}

// ---- Byte classes ----------------------------------------------------------------

// The ranges of kernel_tables.h, which are checked against the column rules.
inline mask bytes_in_range(vec x, ByteRange range) {
  return Simd::at_most(Simd::sub(x, repeated(range.low)),
                       repeated(static_cast<unsigned char>(range.high - range.low)));
}

// 81h to 9Fh and E0h to FCh: with bit 5 flipped, the one range A1h to DCh.
inline mask lead_bytes(vec x) {
  return bytes_in_range(Simd::xor_(x, repeated(lead_flip)), flipped_lead_range);
}

inline mask trail_bytes(vec x) {
  return Simd::but_not(bytes_in_range(x, trail_range), Simd::equal(x, repeated(trail_gap)));
}

inline mask gaiji_lead_bytes(vec x) {
  return bytes_in_range(x, gaiji_lead_range);
}

inline mask jis_bytes(vec x) {
  return bytes_in_range(x, jis_range);
}

inline mask display_bytes(vec x) {
  return Simd::either(bytes_in_range(x, display_ranges[0]), bytes_in_range(x, display_ranges[1]));
}

// With a byte shuffle, the classes of kernel_tables.h by nibble.
template <class S = Simd>
[[gnu::always_inline]] inline vec nibble_classes(vec x) {
  const vec low_nibbles = repeated(0x0F);
  const vec high = S::and_(S::shift_right_bits4(x), low_nibbles);
  return S::and_(S::shuffle(S::constant(nibble_tables.high), high),
                 S::shuffle(S::constant(nibble_tables.low), S::and_(x, low_nibbles)));
}

inline mask outside_class(vec classes, unsigned char bits) {
  return Simd::equal(Simd::and_(classes, repeated(bits)), Simd::zero());
}

inline mask non_display_bytes(vec x) {
  if constexpr (Simd::byte_shuffle) {
    return outside_class(nibble_classes(x), nibble_display);
  } else {
    return Simd::invert(display_bytes(x));
  }
}

// Bytes that may begin a Shift-JIS pair and whose successor may end it.
inline mask lead_before_trail(vec x, vec next) {
  if constexpr (Simd::byte_shuffle) {
    return Simd::but_not(trail_bytes(next), outside_class(nibble_classes(x), nibble_lead));
  } else {
    return Simd::both(lead_bytes(x), trail_bytes(next));
  }
}

inline std::uint64_t gaiji_lead_bits(vec x) {
  if constexpr (Simd::byte_shuffle) {
    return Simd::top_bits(nibble_classes(x));
  } else {
    return Simd::bits(gaiji_lead_bytes(x));
  }
}

// A pair that /N follows with a space: 85h, or 86h before at most 9Eh.
inline mask pc98_half_width(vec x, vec next) {
  return Simd::either(Simd::equal(x, repeated(pc98_lead)),
                      Simd::both(Simd::equal(x, repeated(pc98_bounded_lead)),
                                 Simd::at_most(next, repeated(pc98_second_at_most))));
}

// ---- The JIS conversion, for JIS bytes; other lanes give what they give ------------

inline vec jis_first_bytes(vec j1) {
  // (j1 + 1) / 2 + 70h, and 40h more above 9Fh.
  const vec s1 = Simd::add(Simd::average(j1, Simd::zero()), repeated(0x70));
  return Simd::add(s1, Simd::clear(Simd::at_most(s1, repeated(0x9F)), repeated(0x40)));
}

// Odd rows add 1Fh (20h from 60h on, so that 7Fh is skipped), even rows 7Eh.
// `j1` holds the first JIS byte of each lane's pair, `j2` the second.
inline vec jis_second_bytes(vec j2, vec j1) {
  const mask odd = Simd::equal(Simd::and_(j1, repeated(1)), repeated(1));
  const vec odd_add = Simd::less_one(Simd::at_most(j2, repeated(0x5F)), repeated(0x20));
  return Simd::add(j2, Simd::select(odd, odd_add, repeated(0x7E)));
}

// ---- The pairs of a block ---------------------------------------------------------

struct Block {
  vec bytes[block_regs];
  vec next[block_regs];  // one place on
};

[[gnu::always_inline]] inline Block load_block(const unsigned char* data) {
  Block block;
  for (unsigned r = 0; r < block_regs; ++r) {
    block.bytes[r] = Simd::load(data + 16 * reg_lines * r);
    block.next[r] = Simd::load(data + 16 * reg_lines * r + 1);
  }
  return block;
}

// The bits of a block's mask that belong to register r's lines.
constexpr std::uint64_t register_bits(std::uint64_t bits, unsigned r) {
  constexpr std::uint64_t lines_of_register = ~std::uint64_t{0} >> (64 - 16 * reg_lines);
  return (bits >> (16 * reg_lines * r)) & lines_of_register;
}

struct BlockPairs {
  std::uint64_t starts;  // a pair begins at the byte
  std::uint64_t hidden;  // ... and shows ".."; in EUC-JP and UTF-8, see encoded_pairs()
  std::uint64_t spaced;  // ... and takes the extra space of /N
  std::uint64_t narrow;  // UTF-8: a 2-byte sequence that the line writes begins at the byte
};

#include "kernel_encoded-inl.h"

template <Mode mode>
[[gnu::always_inline]] inline BlockPairs find_pairs(const Block& block, const unsigned char* data,
                                                    int carry) {
  if constexpr (is_encoded(mode)) return encoded_pairs<mode>(block, data, carry);
  std::uint64_t candidates = 0, hides = 0, spaces = 0;
  for (unsigned r = 0; r < block_regs; ++r) {
    const unsigned shift = 16 * reg_lines * r;
    const vec x = block.bytes[r];
    const vec next = block.next[r];
    if constexpr (mode.pairs == Pairs::shift_jis) {
      candidates |= Simd::bits(lead_before_trail(x, next)) << shift;
      if constexpr (mode.hide_gaiji) hides |= gaiji_lead_bits(x) << shift;
      if constexpr (mode.pc98) spaces |= Simd::bits(pc98_half_width(x, next)) << shift;
    } else if constexpr (mode.pairs == Pairs::gaiji_only) {
      candidates |= (gaiji_lead_bits(x) & Simd::bits(trail_bytes(next))) << shift;
    } else if constexpr (mode.pairs == Pairs::jis) {
      candidates |= Simd::bits(Simd::both(jis_bytes(x), jis_bytes(next))) << shift;
      // Rows 29h to 2Bh convert to the half-width codes of the PC-98.
      if constexpr (mode.pc98) spaces |= Simd::bits(bytes_in_range(x, pc98_jis_rows)) << shift;
    }
  }
  const std::uint64_t starts = pair_starts_of_block(candidates, carry);
  return {starts, mode.pairs == Pairs::gaiji_only ? starts : starts & hides, starts & spaces, 0};
}

// ---- The lines of a block -----------------------------------------------------------

// The bits of the walk as masks, spread once for the whole block.
struct BlockMasks {
  typename Simd::spread_bits shown;       // bytes of pairs
  typename Simd::spread_bits firsts;      // first bytes of pairs, under /J
  typename Simd::spread_bits crossed;     // lanes 0 to 3 of a line whose last pair crosses
  typename Simd::spread_bits dotted;      // bytes of hidden pairs
  typename Simd::spread_bits dotted_end;  // lane 0 of a line whose crossing pair is hidden
};

template <Mode mode>
[[gnu::always_inline]] inline BlockMasks block_masks(const BlockPairs& pairs, int carry) {
  BlockMasks masks{};
  if constexpr (mode.pairs == Pairs::encoded_none) return masks;
  if constexpr (mode.pairs == Pairs::utf8) {
    masks.shown = Simd::spread(utf8_covered_bytes(pairs, carry));
    return masks;
  }
  // In EUC-JP a line that begins with two bytes carried is left to the
  // column rules, so that one carried byte is all the vector shows.
  const std::uint64_t seconds = (pairs.starts << 1) | static_cast<std::uint64_t>(carry);
  masks.shown = Simd::spread(pairs.starts | seconds);
  if constexpr (mode.pairs == Pairs::jis || mode.pairs == Pairs::euc_jp)
    masks.firsts = Simd::spread(pairs.starts);
  if constexpr (mode.pairs != Pairs::none)
    masks.crossed = Simd::spread(crossed_lanes(pairs.starts));
  if constexpr (mode.pairs == Pairs::shift_jis && mode.hide_gaiji) {
    masks.dotted = Simd::spread(pairs.hidden | pairs.hidden << 1);
    masks.dotted_end = Simd::spread((pairs.hidden >> 15) & block_line_starts);
  }
  return masks;
}

// The character columns of the register's lines, 16 positions; a carried
// byte 0 gets its space when the line is stored.
template <Mode mode>
[[gnu::always_inline]] inline vec columns_of(const Block& block, const BlockMasks& masks,
                                             unsigned r) {
  const vec x = block.bytes[r];
  const vec dot = repeated('.');
  const mask alone_dotted = non_display_bytes(x);
  if constexpr (mode.pairs == Pairs::jis) {
    const mask firsts = Simd::expand(masks.firsts, r);
    // The second byte of the pair that begins in the lane before; a pair
    // that begins in the line before ends in a carried byte 0, a space.
    const vec seconds = Simd::template shift_lanes_up<1>(jis_second_bytes(block.next[r], x));
    const vec converted = Simd::select(firsts, jis_first_bytes(x), seconds);
    return Simd::select(Simd::expand(masks.shown, r), converted,
                        Simd::select(alone_dotted, dot, x));
  } else if constexpr (mode.pairs == Pairs::none) {
    return Simd::select(alone_dotted, dot, x);
  } else if constexpr (mode.pairs == Pairs::encoded_none) {
    return encoded_alone(x);
  } else if constexpr (mode.pairs == Pairs::utf8) {
    return Simd::select(Simd::expand(masks.shown, r), repeated(' '), encoded_alone(x));
  } else if constexpr (mode.pairs == Pairs::euc_jp) {
    const EucTexts texts = euc_texts<mode>(x, block.next[r]);
    const vec converted = Simd::select(Simd::expand(masks.firsts, r), texts.first,
                                       Simd::template shift_lanes_up<1>(texts.second));
    return Simd::select(Simd::expand(masks.shown, r), converted, encoded_alone(x));
  } else if constexpr (mode.pairs == Pairs::gaiji_only) {
    return Simd::select(Simd::either(alone_dotted, Simd::expand(masks.shown, r)), dot, x);
  } else {
    mask dotted = Simd::but_not(alone_dotted, Simd::expand(masks.shown, r));
    if constexpr (mode.hide_gaiji) dotted = Simd::either(dotted, Simd::expand(masks.dotted, r));
    return Simd::select(dotted, dot, x);
  }
}

// Lanes 0 to 3 of each line: the bytes from column 76 on. `line_after` is
// the register one line on, whose lane 0 is a line's byte 16.
template <Mode mode>
[[gnu::always_inline]] inline vec line_ends_of(const Block& block, vec line_after,
                                               const BlockMasks& masks, unsigned r) {
  const vec plain = Simd::constant(lane_constants.end_plain);
  if constexpr (mode.pairs == Pairs::utf8) {
    // What a 2- or 4-byte sequence shows behind the end of the line that
    // it crosses; the line end overwrites them from the column's end on.
    return repeated('.');
  } else if constexpr (mode.pairs == Pairs::none || mode.pairs == Pairs::encoded_none) {
    return plain;
  } else {
    vec seventeenth = line_after;
    if constexpr (mode.pairs == Pairs::euc_jp) {
      seventeenth = Simd::template shift_lanes_down<15>(
          euc_texts<mode>(block.bytes[r], block.next[r]).second);
    } else if constexpr (mode.pairs == Pairs::jis) {
      seventeenth =
          Simd::template shift_lanes_down<15>(jis_second_bytes(block.next[r], block.bytes[r]));
    } else if constexpr (mode.pairs == Pairs::gaiji_only) {
      seventeenth = repeated('.');
    } else if constexpr (mode.hide_gaiji) {
      seventeenth = Simd::select(Simd::expand(masks.dotted_end, r), repeated('.'), line_after);
    }
    vec crossing;
    if constexpr (Simd::single_select) {
      crossing = Simd::select(Simd::mask_constant(lane_constants.first_lane), seventeenth,
                              Simd::constant(lane_constants.end_crossed));
    } else {
      crossing = Simd::or_(Simd::and_(seventeenth, Simd::constant(lane_constants.first_lane)),
                           Simd::constant(lane_constants.end_crossed));
    }
    return Simd::select(Simd::expand(masks.crossed, r), crossing, plain);
  }
}

// Columns 0 to 79 of the register's lines, 16 at a time; `head` holds the
// fixed characters of columns 0 to 15 and, where known, the address.
struct LineParts {
  vec part[5];
};

template <class S = Simd>
[[gnu::always_inline]] inline LineParts line_parts(vec x, vec column, vec end, vec head) {
  const vec digits = S::constant(lane_constants.digits);
  const vec low_nibbles = repeated(0x0F);
  const vec high = S::shuffle(digits, S::and_(S::shift_right_bits4(x), low_nibbles));
  const vec low = S::shuffle(digits, S::and_(x, low_nibbles));
  const vec first_half = S::interleave_low(high, low);
  const vec second_half = S::interleave_high(high, low);
  const vec sources[4] = {first_half, first_half,
                          S::template join_lanes<15>(second_half, first_half), second_half};
  LineParts parts;
  for (int j = 0; j < 4; ++j) {
    parts.part[j] = S::or_(S::shuffle(sources[j], S::constant(lane_constants.head_shuffle[j])),
                           j == 0 ? head : S::constant(lane_constants.head_template[j]));
  }
  parts.part[3] = S::or_(parts.part[3], S::template shift_lanes_up<12>(column));
  parts.part[4] = S::template join_lanes<4>(end, column);
  return parts;
}

// Without a byte shuffle: the fixed characters, the hex digits from
// hex_pairs, then the column and its end.
template <class S = Simd>
void put_line_by_pairs(char* out, const unsigned char* line, vec column, vec end, unsigned l) {
  for (int j = 0; j < 4; ++j) {
    S::store_line(out + 16 * j, S::constant(lane_constants.head_template[j]), 0);
  }
  for (int k = 0; k < 16; ++k) put_hex_pair(out + hex_area_column + slot_width * k, line[k]);
  S::store_line(out + column_start, column, l);
  S::store_line_word(out + column_start + 16, end, l);
}

// Stores the lines of a block. A block inside a page (`page_may_start`
// false) gets its address digits in the vector: the page's six from
// `page`, the line's own two from line_heads. `spaced` under /N, where a
// line is tested for pairs that take the extra space: a test per line
// mispredicts less often on random bytes than one per block.
template <Mode mode, bool whole, bool page_may_start, bool spaced>
[[gnu::always_inline]] inline char* put_block_lines(char* out, const unsigned char* data,
                                                    unsigned in_block, const Block& block,
                                                    const BlockPairs& pairs,
                                                    const BlockMasks& masks, ChunkState& state) {
  constexpr bool address_in_vector = Simd::byte_shuffle && !page_may_start;
  const unsigned first_line = (state.address >> 4) & 15;
  vec page{};
  if constexpr (address_in_vector) page = Simd::low_words(state.page);
  auto carried = static_cast<unsigned>(state.carry);
  // UTF-8, where a build writes a text as one word: where each line's column
  // begins, for the block's 2-byte characters.
  [[maybe_unused]] char* columns[block_lines];
  // Unrolled: each register and line has constants of its own.
#pragma GCC unroll 4
  for (unsigned r = 0; r < block_regs; ++r) {
    const vec x = block.bytes[r];
    const vec column = columns_of<mode>(block, masks, r);
    const vec end = line_ends_of<mode>(block, Simd::load(data + 16 * reg_lines * r + 16), masks, r);
    LineParts parts{};
    if constexpr (Simd::byte_shuffle) {
      vec head = Simd::constant(lane_constants.head_template[0]);
      if constexpr (address_in_vector) {
        head = Simd::or_(page, Simd::load(line_heads.of_line[first_line + reg_lines * r]));
      }
      parts = line_parts(x, column, end, head);
    }
    // Only a register where a 3-byte sequence begins has its code points
    // read: random bytes seldom hold one in a line or two. A register of a
    // whole block holds one too often for the test to pay.
    std::uint16_t code_points[code_point_room];
    alignas(64) char shown[shown_room];
    if constexpr (mode.pairs == Pairs::utf8 && Simd::byte_shuffle) {
      if (reg_lines == block_lines || register_bits(pairs.starts, r) != 0) {
        store_code_points(code_points, block, data, r);
        store_shown_columns(shown, column);
      }
    }
#pragma GCC unroll 4
    for (unsigned l = 0; l < reg_lines; ++l) {
      const unsigned i = reg_lines * r + l;
      if (!whole && i >= in_block) break;
      if constexpr (page_may_start) out = start_line(out, state);
      if constexpr (Simd::byte_shuffle) {
        for (int j = 0; j < 5; ++j) Simd::store_line(out + 16 * j, parts.part[j], l);
      } else {
        put_line_by_pairs(out, data + 16 * i, column, end, l);
      }
      if constexpr (!address_in_vector) {
        const unsigned line_in_page = page_may_start ? (state.address >> 4) & 15 : first_line + i;
        put_address_digits(out, state.page, line_in_page);
      }
      if constexpr (mode.pairs == Pairs::euc_jp) {
        out = finish_euc_line<mode>(out, data + 16 * i, pairs, i, carried);
      } else if constexpr (mode.pairs == Pairs::utf8) {
        if constexpr (Simd::whole_word_texts) columns[i] = out + column_start;
        out = finish_utf8_line<mode>(out, data + 16 * i, code_points + 16 * l, shown + 16 * l,
                                     pairs, i, carried);
      } else if constexpr (mode.pairs == Pairs::encoded_none) {
        out = finish_encoded_none_line(out, data + 16 * i, carried);
      } else {
        // The column two before the character column holds a space in any
        // case; a carried byte 0 gets its space at the column's start.
        out[column_start - 2 + 2 * carried] = ' ';
        const auto crossed = static_cast<unsigned>(pairs.starts >> (16 * i + 15)) & 1;
        const auto spaced_here = static_cast<unsigned>(pairs.spaced >> (16 * i)) & 0xFFFFu;
        if (spaced && spaced_here != 0) {
          out = insert_extra_spaces(out, spaced_here, crossed);
        } else {
          out += 79 + crossed;
        }
        carried = crossed;
      }
      if constexpr (page_may_start) state.address += 16;
    }
  }
  if constexpr (mode.pairs == Pairs::utf8 && Simd::whole_word_texts)
    put_block_two_byte_characters(columns, data, pairs.narrow, whole ? block_lines : in_block);
  // The lines of EUC-JP and UTF-8 kept their carry as they went.
  state.carry = is_encoded(mode) ? static_cast<int>(carried)
                                 : carry_after(pairs.starts, whole ? block_lines : in_block);
  if constexpr (!page_may_start) state.address += 16 * block_lines;
  return out;
}

// Renders the block's first `in_block` lines (all four when `whole`);
// `page_may_start` when one of them may begin a page.
template <Mode mode, bool whole, bool page_may_start>
[[gnu::always_inline]] inline char* render_block(char* out, const unsigned char* data,
                                                 unsigned in_block, ChunkState& state) {
  const Block block = load_block(data);
  const BlockPairs pairs = find_pairs<mode>(block, data, state.carry);
  const BlockMasks masks = block_masks<mode>(pairs, state.carry);
  return put_block_lines<mode, whole, page_may_start, mode.pc98>(out, data, in_block, block, pairs,
                                                                 masks, state);
}

template <unsigned m>
char* run_blocks(char* out, const unsigned char* data, unsigned lines, ChunkState& chunk) {
  // A copy the compiler can keep in registers: the stores through `out`
  // might otherwise change it.
  ChunkState state = chunk;
  for (; lines >= block_lines; lines -= block_lines, data += block_bytes) {
    // Three whole blocks in four lie inside one page: no line of theirs
    // begins one, and their address digits differ in the seventh only.
    const unsigned first_line = (state.address >> 4) & 15;
    if (first_line == 0 || first_line > 16 - block_lines) {
      out = render_block<modes.of[m], true, true>(out, data, block_lines, state);
    } else {
      out = render_block<modes.of[m], true, false>(out, data, block_lines, state);
    }
  }
  if (lines > 0) out = render_block<modes.of[m], false, true>(out, data, lines, state);
  chunk = state;
  return out;
}

// One block run for each mode, in the order of `modes`.
template <unsigned... m>
constexpr std::array<BlockRun, mode_count> block_runs_of(std::integer_sequence<unsigned, m...>) {
  return {run_blocks<m>...};
}
inline constexpr std::array<BlockRun, mode_count> block_runs =
    block_runs_of(std::make_integer_sequence<unsigned, mode_count>{});

int render_chunk(char* output, std::int32_t address, const unsigned char* data, int carry,
                 unsigned count) {
  const unsigned mode = current_mode();
  if (modes.of[mode].pairs == Pairs::utf8) prepare_character_texts(modes.of[mode].hide_gaiji);
  return render_lines_in_blocks(block_runs[mode], output, address, data, carry, count);
}
