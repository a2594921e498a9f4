// Whole Shift-JIS lines drawn in colour, compiled once for each instruction
// set inside a namespace of its own (no #pragma once: each is included
// once), with HEXORIUM_COLOUR_SHUFFLE (SSSE3's byte shuffle) and
// HEXORIUM_COLOUR_AVX2 set to 0 or 1. A line's classes and column are found
// sixteen bytes at once (with AVX2 two lines at once); then, with a
// shuffle, the hex area and the column go out two bytes at a time: one
// shuffle puts two hex pairs or cells and the digits of their colours in
// place, a sequence before each whose colour changes, and one store writes
// them (with AVX2 two such groups a shuffle). Without one, the sequences
// are stored one by one. With HEXORIUM_COLOUR_AVX512 set too, a line is
// laid out with every sequence in place, and compresses keep those needed.

[[gnu::always_inline]] inline __m128i constant(const unsigned char* at) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(at));
}

// From a table in memory: an operand that the compiler need not build
// again in every line, where it runs short of registers.
[[gnu::always_inline]] inline __m128i repeated(unsigned char value) {
  return constant(repeated_bytes[value]);
}

// Lanes from lo to lo + span, unsigned.
[[gnu::always_inline]] inline __m128i in_range(__m128i x, unsigned char lo, unsigned char span) {
  const __m128i offset = _mm_sub_epi8(x, repeated(lo));
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, repeated(span)), offset);
}

// Bit l of `bits` as all ones in lane l.
[[gnu::always_inline]] inline __m128i spread(unsigned bits) {
  const __m128i lane_bit = constant(constants.lane_bit);
#if HEXORIUM_COLOUR_SHUFFLE
  const __m128i bytes =
      _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(bits)), constant(constants.lane_byte));
#else
  // Byte 0 into lanes 0 to 7, byte 1 into lanes 8 to 15, by doubling.
  __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(bits));
  bytes = _mm_unpacklo_epi8(bytes, bytes);
  bytes = _mm_unpacklo_epi16(bytes, bytes);
  bytes = _mm_unpacklo_epi32(bytes, bytes);
#endif
  return _mm_cmpeq_epi8(_mm_and_si128(bytes, lane_bit), lane_bit);
}

[[gnu::always_inline]] inline __m128i select(__m128i m, __m128i if_set, __m128i if_clear) {
  return _mm_or_si128(_mm_and_si128(m, if_set), _mm_andnot_si128(m, if_clear));
}

struct LineClasses16 {
  __m128i classes;
  __m128i cells;     // the column's first 16 cells
  char seventeenth;  // the second byte of byte 15's character, where it crosses
  unsigned changes;  // bit k: byte k's colour is not byte k - 1's (byte 0: not byte 15's)
  bool crossed;
};

// The classes of the walk, as the kernel finds the pairs: a lead byte
// before a trail byte may begin one, and the walk takes every other of a run.
// And the column as the kernel shows it: a byte as itself in a pair or in
// the display set, else "."; a hidden pair ".."; a carried byte 0 a blank.
[[gnu::always_inline]] inline LineClasses16 classify(const unsigned char* bytes, int carry,
                                                     unsigned char carried, bool hide_gaiji) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1));
  const __m128i lead = in_range(_mm_xor_si128(x, repeated(0x20)), 0xA1, 0xDC - 0xA1);
  const __m128i trail =
      _mm_andnot_si128(_mm_cmpeq_epi8(next, repeated(0x7F)), in_range(next, 0x40, 0xFC - 0x40));
  const auto candidates = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(lead, trail)));
  const auto starts = static_cast<unsigned>(pair_starts_of_block(candidates, carry));
  const unsigned shown = starts | starts << 1 | static_cast<unsigned>(carry);

  // Shown alone: by the high nibble, then the three bytes whose class is
  // not their nibble's: 00h, 7Fh and A0h.
#if HEXORIUM_COLOUR_SHUFFLE
  const __m128i high_nibbles = _mm_and_si128(_mm_srli_epi16(x, 4), repeated(0x0F));
  __m128i alone = _mm_shuffle_epi8(constant(constants.class_of_high_nibble), high_nibbles);
#else
  // Without a shuffle, by the ranges: other, less 1 for ASCII, 2 for
  // katakana, 3 for the control bytes from 01h to 1Fh; then 00h, 7Fh and
  // A0h as below.
  __m128i alone = repeated(colour_other);
  alone = _mm_sub_epi8(alone, _mm_and_si128(in_range(x, 0x20, 0x5F), repeated(1)));
  alone = _mm_sub_epi8(alone, _mm_and_si128(in_range(x, 0xA0, 0x3F), repeated(2)));
  alone = _mm_sub_epi8(alone, _mm_and_si128(in_range(x, 0x00, 0x1F), repeated(3)));
#endif
  alone = _mm_sub_epi8(alone, _mm_and_si128(_mm_cmpeq_epi8(x, _mm_setzero_si128()),
                                            repeated(colour_control - colour_zero)));
  alone = _mm_sub_epi8(alone, _mm_and_si128(_mm_cmpeq_epi8(x, repeated(0x7F)),
                                            repeated(colour_ascii - colour_control)));
  alone = _mm_add_epi8(alone, _mm_and_si128(_mm_cmpeq_epi8(x, repeated(0xA0)),
                                            repeated(colour_other - colour_character)));
  const __m128i shown_alone = _mm_or_si128(_mm_cmpeq_epi8(alone, repeated(colour_ascii)),
                                           _mm_cmpeq_epi8(alone, repeated(colour_character)));

  const __m128i in_pair = spread(shown);
  __m128i classes = select(in_pair, repeated(colour_character), alone);
  __m128i dotted = _mm_andnot_si128(_mm_or_si128(shown_alone, in_pair), repeated(0xFF));
  bool crossing_hidden = false;
  if (hide_gaiji) {
    const auto gaiji = static_cast<unsigned>(_mm_movemask_epi8(in_range(x, 0xF0, 0xFC - 0xF0)));
    const unsigned hidden_starts = starts & gaiji;
    const unsigned carried_hidden = carry != 0 && carried == colour_other ? 1u : 0u;
    const __m128i hidden = spread(hidden_starts | hidden_starts << 1 | carried_hidden);
    classes = select(hidden, repeated(colour_other), classes);
    dotted = _mm_or_si128(dotted, hidden);
    crossing_hidden = ((hidden_starts >> 15) & 1) != 0;
  }
  __m128i cells = select(dotted, repeated('.'), x);
  const __m128i carried_lane = _mm_cvtsi32_si128(carry != 0 ? 0xFF : 0);
  cells = select(carried_lane, repeated(' '), cells);
  // Each lane's class beside the lane before's, lane 0's beside lane 15's.
  const __m128i before = _mm_or_si128(_mm_slli_si128(classes, 1), _mm_srli_si128(classes, 15));
  const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(classes, before)));
  return {classes, cells, crossing_hidden ? '.' : static_cast<char>(bytes[16]), ~same & 0xFFFF,
          ((starts >> 15) & 1) != 0};
}

// The address and ": ".
[[gnu::always_inline]] inline char* put_address(char* out, std::uint32_t address) {
  out = put_hex_pair(out, address >> 24);
  out = put_hex_pair(out, address >> 16);
  out = put_hex_pair(out, address >> 8);
  out = put_hex_pair(out, address);
  *out++ = ':';
  *out++ = ' ';
  return out;
}

#if HEXORIUM_COLOUR_AVX512
// Bit k of the low byte of `bits` to the k-th set bit of `places`: where
// each byte's sequence begins in a piece, to keep where its colour changes.
[[gnu::always_inline]] inline std::uint64_t spread_bits(unsigned bits, std::uint64_t places) {
  return _pdep_u64(bits & 0xFF, places);
}

// A piece squeezed to the bytes of `keep` and stored; with `exact` nothing
// is written behind them. The slots' pieces are stored whole: at least 49
// bytes of the line follow the second, so at most 15 are left behind it; the
// cells' pieces are too short for that.
[[gnu::always_inline]] inline char* put_piece(char* out, __m512i piece, std::uint64_t keep,
                                              bool exact) {
  const __m512i kept = _mm512_maskz_compress_epi8(keep, piece);
  const auto length = static_cast<unsigned>(_mm_popcnt_u64(keep));
  if (exact)
    _mm512_mask_storeu_epi8(out, _bzhi_u64(~std::uint64_t{0}, length), kept);
  else
    _mm512_storeu_si512(out, kept);
  return out + length;
}

[[gnu::always_inline]] inline char* put_line(char* out, std::uint32_t address,
                                             const unsigned char* bytes,
                                             const LineClasses16& line) {
  out = put_address(out, address);
  // The digits of the colours and of the bytes, by one shuffle of four
  // lanes: classes into the colour digits, nibbles into hex digits.
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i low_nibbles = repeated(0x0F);
  const __m128i low_nibbles_of_x = _mm_and_si128(x, low_nibbles);
  const __m128i high_nibbles_of_x = _mm_and_si128(_mm_srli_epi16(x, 4), low_nibbles);
  const __m512i lookup = _mm512_inserti32x4(
      _mm512_inserti32x4(_mm512_maskz_broadcast_i32x4(0x00FF, line.classes), high_nibbles_of_x, 2),
      low_nibbles_of_x, 3);
  const __m512i digit_tables = _mm512_load_si512(line_pieces.digit_tables);
  const __m512i digits = _mm512_shuffle_epi8(digit_tables, lookup);
  const __m128i fixed = _mm_insert_epi8(constant(fixed_bytes), line.seventeenth, 7);
  const __m512i cells = _mm512_inserti32x4(_mm512_zextsi128_si512(line.cells), fixed, 1);
  const auto piece = [&](const unsigned char* form) {
    return _mm512_permutex2var_epi8(digits, _mm512_load_si512(form), cells);
  };

  // Slots 0 and 8 always begin a colour: none is in effect at the start and
  // after the dash. Each slot keeps its pair and space, but slot 7 drops
  // its space: the reset and the dash go there.
  constexpr std::uint64_t every_slot = 0x0101010101010101;
  const unsigned slot_changes = line.changes | 0x0101;
  const std::uint64_t slot_kept = every_slot * 0xE0;
  out =
      put_piece(out, piece(line_pieces.slots[0]),
                spread_bits(slot_changes, every_slot) * 0x1F | (slot_kept & ~(1ull << 63)), false);
  std::memcpy(out, coloured_dash, 8);
  out += coloured_dash_length;
  out = put_piece(out, piece(line_pieces.slots[1]),
                  spread_bits(slot_changes >> 8, every_slot) * 0x1F | slot_kept, false);

  // Cells: a sequence and the cell, six bytes each; the first piece after
  // the two spaces, the second before the seventeenth cell and the end.
  constexpr std::uint64_t every_cell = 0x041041041041;
  const std::uint64_t cell_kept = every_cell << 5;
  out = put_piece(out, piece(line_pieces.cells[0]),
                  (spread_bits(line.changes, every_cell) * 0x1F | cell_kept) << 2 | 3, true);
  const std::uint64_t end_kept = std::uint64_t{line.crossed} << 48 | std::uint64_t{0x7F} << 49;
  return put_piece(out, piece(line_pieces.cells[1]),
                   spread_bits(line.changes >> 8, every_cell) * 0x1F | cell_kept | end_kept, true);
}

#elif HEXORIUM_COLOUR_SHUFFLE
[[gnu::always_inline]] inline char* put_group(char* out, __m128i sources, const GroupForm& form,
                                              int half, unsigned pattern) {
  const __m128i placed = _mm_shuffle_epi8(sources, constant(form.index[half][pattern]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_or_si128(placed, constant(form.layer[pattern])));
  return out + form.length[pattern];
}

// The two groups of `sources`, a in its low half, b in its high half; with
// 32-byte shuffles both at once.
[[gnu::always_inline]] inline char* put_groups(char* out, __m128i sources, const GroupForm& a,
                                               const GroupForm& b, const GroupPairForm& both,
                                               unsigned pattern) {
#if HEXORIUM_COLOUR_AVX2
  (void)a;
  (void)b;
  const __m256i twice = _mm256_broadcastsi128_si256(sources);
  const __m256i index = _mm256_load_si256(reinterpret_cast<const __m256i*>(both.index[pattern]));
  const __m256i layer = _mm256_load_si256(reinterpret_cast<const __m256i*>(both.layer[pattern]));
  const __m256i placed = _mm256_or_si256(_mm256_shuffle_epi8(twice, index), layer);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(placed));
  out += both.length_a[pattern];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_extracti128_si256(placed, 1));
  return out + both.length_b[pattern];
#else
  (void)both;
  out = put_group(out, sources, a, 0, pattern & 3);
  return put_group(out, sources, b, 1, pattern >> 2);
#endif
}

[[gnu::always_inline]] inline char* put_line(char* out, std::uint32_t address,
                                             const unsigned char* bytes,
                                             const LineClasses16& line) {
  out = put_address(out, address);
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i digits = constant(constants.hex_digits);
  const __m128i low_nibbles = repeated(0x0F);
  const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(x, 4), low_nibbles));
  const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(x, low_nibbles));
  const __m128i first = _mm_shuffle_epi8(constant(constants.first_digit), line.classes);
  const __m128i second = _mm_shuffle_epi8(constant(constants.second_digit), line.classes);
  const __m128i colours[2] = {_mm_unpacklo_epi8(first, second), _mm_unpackhi_epi8(first, second)};
  const __m128i pairs[2] = {_mm_unpacklo_epi8(high, low), _mm_unpackhi_epi8(high, low)};

  // Slots 0 and 8 always begin a colour: none is in effect at the start and
  // after the dash.
  const unsigned slot_changes = line.changes | 0x0101;
#pragma GCC unroll 4
  for (int g = 0; g < 8; g += 2) {
    const __m128i unit = g & 2 ? _mm_unpackhi_epi32(pairs[g / 4], colours[g / 4])
                               : _mm_unpacklo_epi32(pairs[g / 4], colours[g / 4]);
    const unsigned pattern = (slot_changes >> (2 * g)) & 15;
    if (g == 2) {
      out = put_groups(out, unit, slot_groups, slots_before_dash, slot_pairs_before_dash, pattern);
      std::memcpy(out, coloured_dash, 8);
      out += coloured_dash_length;
    } else {
      out = put_groups(out, unit, slot_groups, slot_groups, slot_group_pairs, pattern);
    }
  }
  *out++ = ' ';
  *out++ = ' ';

  const __m128i cells = line.cells;
  const __m128i zero = _mm_setzero_si128();
  const __m128i cell_pairs[2] = {_mm_unpacklo_epi16(cells, zero), _mm_unpackhi_epi16(cells, zero)};
#pragma GCC unroll 4
  for (int g = 0; g < 8; g += 2) {
    const __m128i unit = g & 2 ? _mm_unpackhi_epi32(cell_pairs[g / 4], colours[g / 4])
                               : _mm_unpacklo_epi32(cell_pairs[g / 4], colours[g / 4]);
    const unsigned pattern = (line.changes >> (2 * g)) & 15;
    out = put_groups(out, unit, cell_groups, cell_groups, cell_group_pairs, pattern);
  }
  // A seventeenth cell is the second byte of byte 15's character.
  *out = line.seventeenth;
  out += line.crossed ? 1 : 0;
  std::memcpy(out, coloured_line_end, 8);
  return out + coloured_line_end_length;
}

#else

// Without a shuffle: the classes and cells from the vectors, the sequences
// one by one.
[[gnu::always_inline]] inline char* put_line(char* out, std::uint32_t address,
                                             const unsigned char* bytes,
                                             const LineClasses16& line) {
  alignas(16) unsigned char classes[16];
  alignas(16) char cells[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(classes), line.classes);
  _mm_store_si128(reinterpret_cast<__m128i*>(cells), line.cells);
  char head[10];
  char* digits = head;
  for (int shift = 24; shift >= 0; shift -= 8) digits = put_hex_pair(digits, address >> shift);
  digits[0] = ':';
  digits[1] = ' ';
  const auto slot_of_byte = [bytes](int k, char* at) {
    std::memcpy(at, hex_pairs + 2 * bytes[k], 2);
    at[2] = ' ';
  };
  return put_painted_line(out, head, classes, slot_of_byte, cells, line.seventeenth, line.crossed);
}

#endif

#if HEXORIUM_COLOUR_AVX2
// Two lines at once in the 16-byte lanes of 32-byte registers: the walk
// goes on from the first line into the second as it does across a block,
// and the second line's carried byte (bit 16) comes out of it.
[[gnu::always_inline]] inline __m256i repeated32(unsigned char value) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(repeated_bytes[value]));
}

[[gnu::always_inline]] inline __m256i twice(const unsigned char* at) {
  return _mm256_broadcastsi128_si256(constant(at));
}

[[gnu::always_inline]] inline __m256i in_range32(__m256i x, unsigned char lo, unsigned char span) {
  const __m256i offset = _mm256_sub_epi8(x, repeated32(lo));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(offset, repeated32(span)), offset);
}

[[gnu::always_inline]] inline __m256i spread32(std::uint32_t bits) {
  const __m256i lane_bit = twice(constants.lane_bit);
  const __m256i bytes = _mm256_shuffle_epi8(
      _mm256_set1_epi32(static_cast<int>(bits)),
      _mm256_load_si256(reinterpret_cast<const __m256i*>(constants.lane_byte_of_two)));
  return _mm256_cmpeq_epi8(_mm256_and_si256(bytes, lane_bit), lane_bit);
}

[[gnu::always_inline]] inline __m256i select32(__m256i m, __m256i if_set, __m256i if_clear) {
  return _mm256_blendv_epi8(if_clear, if_set, m);
}

struct TwoLines {
  LineClasses16 line[2];
};

[[gnu::always_inline]] inline TwoLines classify_two(const unsigned char* bytes, int carry,
                                                    unsigned char carried, bool hide_gaiji) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 1));
  const __m256i lead = in_range32(_mm256_xor_si256(x, repeated32(0x20)), 0xA1, 0xDC - 0xA1);
  const __m256i trail = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, repeated32(0x7F)),
                                            in_range32(next, 0x40, 0xFC - 0x40));
  const auto candidates =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(lead, trail)));
  const auto starts = static_cast<std::uint32_t>(pair_starts_of_block(candidates, carry));
  const std::uint32_t shown = starts | starts << 1 | static_cast<std::uint32_t>(carry);

  const __m256i high_nibbles = _mm256_and_si256(_mm256_srli_epi16(x, 4), repeated32(0x0F));
  __m256i alone = _mm256_shuffle_epi8(twice(constants.class_of_high_nibble), high_nibbles);
  alone = _mm256_sub_epi8(alone, _mm256_and_si256(_mm256_cmpeq_epi8(x, _mm256_setzero_si256()),
                                                  repeated32(colour_control - colour_zero)));
  alone = _mm256_sub_epi8(alone, _mm256_and_si256(_mm256_cmpeq_epi8(x, repeated32(0x7F)),
                                                  repeated32(colour_ascii - colour_control)));
  alone = _mm256_add_epi8(alone, _mm256_and_si256(_mm256_cmpeq_epi8(x, repeated32(0xA0)),
                                                  repeated32(colour_other - colour_character)));
  const __m256i shown_alone =
      _mm256_or_si256(_mm256_cmpeq_epi8(alone, repeated32(colour_ascii)),
                      _mm256_cmpeq_epi8(alone, repeated32(colour_character)));

  const __m256i in_pair = spread32(shown);
  __m256i classes = select32(in_pair, repeated32(colour_character), alone);
  __m256i dotted = _mm256_andnot_si256(_mm256_or_si256(shown_alone, in_pair), repeated32(0xFF));
  std::uint32_t hidden_starts = 0;
  if (hide_gaiji) {
    const auto gaiji =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(in_range32(x, 0xF0, 0xFC - 0xF0)));
    hidden_starts = starts & gaiji;
    const std::uint32_t carried_hidden = carry != 0 && carried == colour_other ? 1u : 0u;
    const __m256i hidden = spread32(hidden_starts | hidden_starts << 1 | carried_hidden);
    classes = select32(hidden, repeated32(colour_other), classes);
    dotted = _mm256_or_si256(dotted, hidden);
  }
  __m256i cells = select32(dotted, repeated32('.'), x);
  const std::uint32_t carried_bytes = static_cast<std::uint32_t>(carry) | (starts >> 15 & 1) << 16;
  cells = select32(spread32(carried_bytes), repeated32(' '), cells);
  const __m256i before = _mm256_alignr_epi8(classes, classes, 15);
  const auto same =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(classes, before)));
  TwoLines two;
  for (int l = 0; l < 2; ++l) {
    const int end = 16 * l + 15;
    two.line[l].classes =
        l == 0 ? _mm256_castsi256_si128(classes) : _mm256_extracti128_si256(classes, 1);
    two.line[l].cells = l == 0 ? _mm256_castsi256_si128(cells) : _mm256_extracti128_si256(cells, 1);
    two.line[l].seventeenth =
        (hidden_starts >> end & 1) != 0 ? '.' : static_cast<char>(bytes[end + 1]);
    two.line[l].changes = ~same >> (16 * l) & 0xFFFF;
    two.line[l].crossed = (starts >> end & 1) != 0;
  }
  return two;
}
#endif

// The whole line drawn here, not coloured over the plain line: the column
// of Shift-JIS pairs is one select, and the plain text is not needed.
// Locals rather than `lines`: the stores through `out` might change it.
char* colour_whole_lines(char* out, WholeLines& lines) {
  const unsigned char* data = lines.data;
  std::uint32_t address = lines.address;
  int carry = lines.carry;
  unsigned char carried = lines.carried_class;
  const bool guides = lines.guides;
  const bool hide_gaiji = lines.hide_gaiji;
  unsigned count = lines.count;
#if HEXORIUM_COLOUR_AVX2
  for (; count >= 2; count -= 2) {
    const TwoLines two = classify_two(data, carry, carried, hide_gaiji);
    for (const LineClasses16& line : two.line) {
      if (guides && (address & 0xFF) == 0) out = put_column_header(out);
      out = put_line(out, address, data, line);
      address += 16;
      data += 16;
    }
    carry = two.line[1].crossed ? 1 : 0;
    const auto last = static_cast<unsigned char>(_mm_extract_epi16(two.line[1].classes, 7) >> 8);
    carried = carry ? last : carried;
  }
#endif
  for (; count > 0; --count, address += 16, data += 16) {
    if (guides && (address & 0xFF) == 0) out = put_column_header(out);
    const LineClasses16 line = classify(data, carry, carried, hide_gaiji);
    out = put_line(out, address, data, line);
    carry = line.crossed ? 1 : 0;
    if (line.crossed) carried = static_cast<unsigned char>(_mm_extract_epi16(line.classes, 7) >> 8);
  }
  lines.address = address;
  lines.carry = carry;
  lines.carried_class = carried;
  return out;
}
