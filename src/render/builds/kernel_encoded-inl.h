// The kernel's part for EUC-JP and UTF-8 text, included by kernel-inl.h
// inside each build's namespace. The address, the hex area and the line
// end are the kernel's as in Shift-JIS; the character column begins as the
// bytes that show alone (20h to 7Eh) and takes the characters over them:
//
// - EUC-JP in the vector: a pair of A1h to FEh is a JIS X 0208 code less
//   80h in each byte, converted as /J converts it; 8Eh and a half-width
//   katakana show the katakana and a space. The walk of the Shift-JIS
//   pairs decides where they begin, as no character of three bytes (8Fh,
//   JIS X 0212) can begin inside another. Lines with one of those, or
//   that begin with two bytes carried, are left to the column rules.
// - UTF-8 from the positions: a character can begin only at a byte that no
//   other character takes, so the vector tells the lines where the
//   well-formed sequences of two and three bytes begin (3-byte: most
//   Japanese text), and each is written from a table by its code point;
//   whatever else may begin a sequence goes to the column rules.

// The bytes that show as themselves when they begin no character.
inline vec encoded_alone(vec x) {
  return Simd::select(bytes_in_range(x, encoded_display_range), x, repeated('.'));
}

inline mask euc_bytes(vec x) {
  return bytes_in_range(x, euc_byte_range);
}

inline mask bytes_with_bits(vec x, ByteBits bits) {
  return Simd::equal(Simd::and_(x, repeated(bits.mask)), repeated(bits.value));
}

inline mask utf8_continuations(vec x) {
  return bytes_with_bits(x, utf8_continuation_bits);
}

// UTF-8, where the build shuffles: the classes of utf8_nibble_rectangles.
template <class S = Simd>
[[gnu::always_inline]] inline vec utf8_nibble_classes(vec x) {
  const vec low_nibbles = repeated(0x0F);
  return S::and_(S::shuffle(S::constant(utf8_nibble_tables.high),
                            S::and_(S::shift_right_bits4(x), low_nibbles)),
                 S::shuffle(S::constant(utf8_nibble_tables.low), S::and_(x, low_nibbles)));
}

// UTF-8, where the build shuffles: whether a block, its registers' classes
// gathered with or_(), holds a lead of 2 or 4 bytes.
template <class S = Simd>
[[gnu::always_inline]] inline bool may_hold_other_leads(vec classes) {
  constexpr std::uint64_t lanes_of_register = ~std::uint64_t{0} >> (64 - 16 * reg_lines);
  return S::bits(outside_class(classes, utf8_nibble_two_byte_lead | utf8_nibble_four_byte_lead)) !=
         lanes_of_register;
}

// UTF-8: the 2-byte sequences that a line writes from the table: those
// that may show a form, and those that cross the line's end. Without a
// shuffle, the leads from C2h to D1h stand for those with a form.
template <class S = Simd>
[[gnu::always_inline]] inline mask utf8_narrow_starts(vec x, mask continued) {
  if constexpr (S::byte_shuffle) {
    const vec narrow =
        S::and_(utf8_nibble_classes<S>(x), S::constant(utf8_nibble_tables.narrow_classes));
    return S::but_not(continued, S::equal(narrow, S::zero()));
  } else {
    return S::both(continued, S::at_most(S::sub(x, repeated(utf8_two_byte_leads.low)),
                                         S::constant(utf8_nibble_tables.narrow_spans)));
  }
}

// UTF-8: the 4-byte leads before a continuation byte.
template <class S = Simd>
[[gnu::always_inline]] inline mask utf8_four_byte_candidates(vec x, mask continued) {
  if constexpr (S::byte_shuffle) {
    return S::but_not(continued,
                      outside_class(utf8_nibble_classes<S>(x), utf8_nibble_four_byte_lead));
  } else {
    return S::both(continued, bytes_in_range(x, utf8_four_byte_leads));
  }
}

// Bits 0 to n - 1: the bytes carried in from the line before.
constexpr std::uint64_t carried_bytes(unsigned carry) {
  return (std::uint64_t{1} << carry) - 1;
}

// UTF-8: of the 4-byte candidates (a lead before a continuation byte)
// that may cross a line's end, those that are well-formed sequences. Out
// of line: a block holds one in about twenty blocks of random bytes.
[[gnu::noinline]] inline std::uint64_t well_formed_four_byte_starts(const unsigned char* data,
                                                                    std::uint64_t candidates) {
  std::uint64_t starts = 0;
  for (; candidates != 0; candidates &= candidates - 1) {
    const int q = std::countr_zero(candidates);
    if (utf8_sequence_length(data + q) == 4) starts |= std::uint64_t{1} << q;
  }
  return starts;
}

// The positions of each line from which a 4-byte sequence crosses its end,
// and the last one, from which a 2-byte one does.
inline constexpr std::uint64_t four_byte_crossings = 0xE000E000E000E000;
inline constexpr std::uint64_t two_byte_crossings = 0x8000800080008000;

// `starts`: in EUC-JP every character the block's walk finds, in UTF-8 the
// well-formed 3-byte sequences; `hidden`, in EUC-JP, the 3-byte characters,
// left to the column rules, in UTF-8 the 2- and 4-byte sequences that
// cross a line's end, each at the position three before its end; `narrow`,
// in UTF-8, the 2-byte sequences that may show a form and those that cross
// a line's end.
template <Mode mode>
[[gnu::always_inline]] inline BlockPairs encoded_pairs(const Block& block,
                                                       const unsigned char* data, int carry) {
  BlockPairs pairs{};
  if constexpr (mode.pairs == Pairs::euc_jp) {
    // The pairs and the katakana in one mask; 8Fh before a byte of a pair,
    // which is no katakana's 8Eh, in the other.
    std::uint64_t two_bytes = 0, single_shift_3 = 0;
    for (unsigned r = 0; r < block_regs; ++r) {
      const unsigned shift = 16 * reg_lines * r;
      const vec x = block.bytes[r];
      const vec next = block.next[r];
      const mask next_euc = euc_bytes(next);
      const mask kana = Simd::both(Simd::equal(x, repeated(euc_kana_shift)),
                                   bytes_in_range(next, euc_kana_range));
      two_bytes |= Simd::bits(Simd::either(Simd::both(euc_bytes(x), next_euc), kana)) << shift;
      single_shift_3 |= Simd::bits(Simd::both(Simd::equal(x, repeated(euc_x0212_shift)), next_euc))
                        << shift;
    }
    // 8Fh begins a character where a pair could begin behind it, and every
    // such character begins a run of the walk: none ends in 8Fh. Its third
    // byte is no candidate, so that the walk begins anew behind it.
    const std::uint64_t pair_behind_block = is_euc_byte(data[64]) && is_euc_byte(data[65]);
    const std::uint64_t carried = carried_bytes(static_cast<unsigned>(carry));
    const std::uint64_t three_bytes =
        single_shift_3 & (two_bytes >> 1 | pair_behind_block << 63) & ~carried;
    const std::uint64_t candidates = (two_bytes | three_bytes) & ~carried & ~(three_bytes << 2);
    pairs.starts = pair_starts_of_block(candidates, 0);
    pairs.hidden = three_bytes;
  } else if constexpr (mode.pairs == Pairs::utf8) {
    vec block_classes{};
    mask narrow_starts[block_regs], other_starts{};
    std::uint64_t four_bytes = 0;
    for (unsigned r = 0; r < block_regs; ++r) {
      const unsigned shift = 16 * reg_lines * r;
      const vec x = block.bytes[r];
      const vec next = block.next[r];
      const mask continued = utf8_continuations(next);
      const mask three_lead = bytes_with_bits(x, utf8_three_byte_lead_bits);
      // After E0h the second byte is A0h to BFh, after EDh 80h to 9Fh.
      const mask second_high = bytes_with_bits(next, utf8_upper_second_bits);
      const mask second_too_low =
          Simd::but_not(Simd::equal(x, repeated(utf8_overlong_lead)), second_high);
      const mask second_too_high =
          Simd::both(Simd::equal(x, repeated(utf8_surrogate_lead)), second_high);
      const mask three = Simd::but_not(
          Simd::but_not(Simd::both(Simd::both(three_lead, continued),
                                   utf8_continuations(Simd::load(data + 16 * reg_lines * r + 2))),
                        second_too_low),
          second_too_high);
      pairs.starts |= Simd::bits(three) << shift;
      if constexpr (Simd::byte_shuffle) {
        const vec classes = utf8_nibble_classes(x);
        block_classes = r == 0 ? classes : Simd::or_(block_classes, classes);
      } else {
        // The 4-byte candidates that may cross the line's end with the 2-byte
        // leads in one mask, which costs these builds more to take as bits
        // than the bytes cost to tell apart.
        narrow_starts[r] =
            Simd::either(utf8_narrow_starts(x, continued),
                         Simd::both(utf8_four_byte_candidates(x, continued),
                                    Simd::mask_constant(utf8_nibble_tables.end_lanes)));
        other_starts = r == 0 ? narrow_starts[r] : Simd::either(other_starts, narrow_starts[r]);
      }
    }
    // Random bytes hold 2- and 4-byte leads in every block, Japanese text
    // seldom in one.
    if constexpr (!Simd::byte_shuffle) {
      if (Simd::bits(other_starts) != 0) {
        for (unsigned r = 0; r < block_regs; ++r)
          pairs.narrow |= Simd::bits(narrow_starts[r]) << 16 * reg_lines * r;
        for (std::uint64_t ends = pairs.narrow & four_byte_crossings; ends != 0; ends &= ends - 1) {
          const int q = std::countr_zero(ends);
          if (data[q] >= utf8_four_byte_leads.low) four_bytes |= std::uint64_t{1} << q;
        }
        pairs.narrow &= ~four_bytes;
      }
    } else if (may_hold_other_leads(block_classes)) {
      for (unsigned r = 0; r < block_regs; ++r) {
        const unsigned shift = 16 * reg_lines * r;
        const mask continued = utf8_continuations(block.next[r]);
        pairs.narrow |= Simd::bits(utf8_narrow_starts(block.bytes[r], continued)) << shift;
        four_bytes |= Simd::bits(utf8_four_byte_candidates(block.bytes[r], continued)) << shift;
      }
    }
    // A carried byte begins nothing, whatever it holds. Only the block's
    // first line can be given bytes that are no continuation bytes: every
    // character that crosses a line's end is well-formed, so that behind
    // the first line nothing begins in a carried byte anyway.
    const std::uint64_t carried = carried_bytes(static_cast<unsigned>(carry));
    pairs.starts &= ~carried;
    pairs.narrow &= ~carried;
    // The bytes carried are no line's last three.
    std::uint64_t four_crossing = four_bytes & four_byte_crossings;
    if (four_crossing != 0) four_crossing = well_formed_four_byte_starts(data, four_crossing);
    pairs.hidden = (pairs.narrow & two_byte_crossings) >> 2 | four_crossing;
  }
  return pairs;
}

// EUC-JP: what the first and the second position of a character that
// begins in each lane show.
struct EucTexts {
  vec first;
  vec second;
};

template <Mode mode>
[[gnu::always_inline]] inline EucTexts euc_texts(vec x, vec next) {
  const vec j1 = Simd::xor_(x, repeated(euc_jis_offset));
  const vec j2 = Simd::xor_(next, repeated(euc_jis_offset));
  const mask kana = Simd::equal(x, repeated(euc_kana_shift));
  EucTexts texts{Simd::select(kana, next, jis_first_bytes(j1)),
                 Simd::select(kana, repeated(' '), jis_second_bytes(j2, j1))};
  if constexpr (mode.hide_gaiji) {
    // Rows F5h to FEh; a katakana's 8Eh is below them.
    const mask user_defined = Simd::at_most(repeated(euc_hidden_rows_from), x);
    texts.first = Simd::select(user_defined, repeated('.'), texts.first);
    texts.second = Simd::select(user_defined, repeated('.'), texts.second);
  }
  return texts;
}

// The end of a line whose column, `positions` long, the column rules
// wrote.
inline char* put_encoded_line_end(char* line, int positions, unsigned& carried) {
  carried = static_cast<unsigned>(positions - 16);
  return put_line_end(line + column_start + positions);
}

// What the vector left of a line's column in EUC-JP: the space of a carried
// byte, or the whole column where the rules decide. Returns the line's end.
template <Mode mode>
[[gnu::always_inline]] inline char* finish_euc_line(char* line, const unsigned char* bytes,
                                                    const BlockPairs& pairs, unsigned i,
                                                    unsigned& carried) {
  const unsigned shift = 16 * i;
  if (carried > 1 || ((pairs.hidden >> shift) & 0xFFFF) != 0) {
    const EncodedRules rules{Encoding::euc_jp, mode.hide_gaiji, false};
    const EncodedColumnEnd end =
        write_encoded_column(line + column_start, bytes, static_cast<int>(carried), 0, 15, rules);
    return put_encoded_line_end(line, end.length, carried);
  }
  // The column two before the character column holds a space in any
  // case; a carried byte 0 gets its space at the column's start.
  line[column_start - 2 + 2 * carried] = ' ';
  const auto crossed = static_cast<unsigned>(pairs.starts >> (shift + 15)) & 1;
  carried = crossed;
  return line + 79 + crossed;
}

// UTF-8: the bytes that the vector shows as spaces: those that a line's
// characters carry into the next, and of the block's first line the bytes
// carried in. The 3-byte sequences cover their bytes within the line too,
// which their characters overwrite.
constexpr std::uint64_t utf8_covered_bytes(const BlockPairs& pairs, int carry) {
  constexpr std::uint64_t first_three_bytes = block_line_starts * 7;
  const std::uint64_t three = pairs.starts, crossing = pairs.hidden;
  return three << 1 | three << 2 |
         ((crossing << 1 | crossing << 2 | crossing << 3) & first_three_bytes) |
         carried_bytes(static_cast<unsigned>(carry));
}

// Room for a register's code points, and for what the steps of
// put_three_byte_character() read where there is no sequence: behind the
// last line's code points, or where a build writes each text as one word,
// at position 64 of each line, where a step finds no bit left.
inline constexpr unsigned code_point_room = 16 * reg_lines + (Simd::whole_word_texts ? 64 : 8);

// UTF-8, where the build shuffles bytes: the code points of the 3-byte
// sequences that would begin in each lane of register r, as 16-bit words
// in lane order, 16 to a line, so that a line looks each up with one load.
template <class S = Simd>
[[gnu::always_inline]] inline void store_code_points(std::uint16_t* code_points, const Block& block,
                                                     const unsigned char* data, unsigned r) {
  const vec next = block.next[r];
  const vec next2 = S::load(data + 16 * reg_lines * r + 2);
  // Bits 12 to 15 from the first byte, 6 to 11 from the second, 0 to 5 from
  // the third; the word shifts move bits across lanes, which the masks clear.
  const vec high = S::or_(S::and_(S::template shift_words_left<4>(block.bytes[r]), repeated(0xF0)),
                          S::and_(S::template shift_words_right<2>(next), repeated(0x0F)));
  const vec low = S::or_(S::and_(S::template shift_words_left<6>(next), repeated(0xC0)),
                         S::and_(next2, repeated(0x3F)));
  const vec first_words = S::interleave_low(low, high);
  const vec last_words = S::interleave_high(low, high);
  if constexpr (requires { &S::store_words_in_line_order; }) {
    S::store_words_in_line_order(code_points, first_words, last_words);
  } else {
    for (unsigned l = 0; l < reg_lines; ++l) {
      S::store_line(reinterpret_cast<char*>(code_points + 16 * l), first_words, l);
      S::store_line(reinterpret_cast<char*>(code_points + 16 * l + 8), last_words, l);
    }
  }
  // What the steps past a line's last character read: the last line's at
  // the spare positions, or every line's at position 64.
  std::memset(code_points + 16 * reg_lines, 0,
              (code_point_room - 16 * reg_lines) * sizeof *code_points);
}

// So that a line takes its steps without a test, a step past its last
// 3-byte start writes what the line end or the next line overwrites:
// - Where a build writes each text as one word, a step that finds no bit
//   left reads the code point 0 at position 64 and writes behind the line,
//   within the next line's text (or the room behind the block's). Its
//   loads then stay in the table's first line: the bits below would read
//   the code points of the next line's lanes, mostly none of a character,
//   whose texts lie all over the table.
// - Elsewhere, bits past the reach of any character (a line's last one, of
//   four bytes, ends at position 18), within the next line's code points.
inline constexpr std::uint32_t spare_three_byte_starts = Simd::whole_word_texts ? 0 : 0x1Fu << 19;
static_assert(Simd::whole_word_texts ||
              std::bit_width(spare_three_byte_starts) <= code_point_room - 16 * (reg_lines - 1));
static_assert(!Simd::whole_word_texts || code_point_room >= 16 * (reg_lines - 1) + 64 + 1);

// UTF-8: the first 3-byte sequence of `starts` (not empty, but for the
// steps past a line's last one where a build writes whole words) from the table,
// written in exactly its positions; its code point from `code_points` where
// the build computed them.
[[gnu::always_inline]] inline void put_three_byte_character(char* column,
                                                            const unsigned char* bytes,
                                                            const std::uint16_t* code_points,
                                                            std::uint64_t starts) {
  // As a 64-bit index, which the stores take as it stands.
  const auto p = static_cast<std::uint64_t>(std::countr_zero(starts));
  unsigned code_point;
  if constexpr (Simd::byte_shuffle) {
    code_point = code_points[p];
  } else {
    code_point = three_byte_code_point(lanes_at<std::uint32_t>(bytes + p));
  }
  const std::uint32_t text = character_texts.of[code_point];
  if constexpr (Simd::whole_word_texts) {
    // The fourth byte is the next character's, the line end's, or put back
    // by finish_utf8_line().
    put_lanes(column + p, text);
  } else {
    put_lanes(column + p, static_cast<std::uint16_t>(text));
    column[p + 2] = static_cast<char>(text >> 16);
  }
}

// Where a build writes a text as one word: room for a register's columns
// as the vector showed them, and for the byte that a line without one to
// put back reads (put_back_behind_characters()).
inline constexpr unsigned shown_room = 16 * reg_lines + 48;

template <class S = Simd>
[[gnu::always_inline]] inline void store_shown_columns(char* shown, vec columns) {
  if constexpr (S::whole_word_texts) S::store(shown, columns);
}

// The bytes behind the line's 3-byte characters (`three`) that begin none,
// which the characters' words took, as the vector showed them. A line of
// text seldom holds two: the first is put back without a test, a line
// without one writing behind its end, where the next line writes anyway.
template <class S = Simd>
[[gnu::always_inline]] inline void put_back_behind_characters(char* column, const char* shown,
                                                              std::uint32_t three) {
  if constexpr (S::whole_word_texts) {
    std::uint32_t taken = (three << 3 & ~three) & 0xFFFF;
    auto q = static_cast<unsigned>(std::countr_zero(taken));
    column[q] = shown[q];
    for (taken &= taken - 1; taken != 0; taken &= taken - 1) {
      q = static_cast<unsigned>(std::countr_zero(taken));
      column[q] = shown[q];
    }
  }
}

// UTF-8: the 2-byte sequence at position p of a line from the table, in
// its two positions.
[[gnu::always_inline]] inline void put_two_byte_character_at(char* column,
                                                             const unsigned char* bytes,
                                                             unsigned p) {
  const unsigned code_point = two_byte_code_point(lanes_at<std::uint16_t>(bytes + p));
  put_lanes(column + p, static_cast<std::uint16_t>(character_texts.of[code_point]));
}

// UTF-8: the first 2-byte sequence of `narrow` (not empty).
[[gnu::always_inline]] inline void put_two_byte_character(char* column, const unsigned char* bytes,
                                                          std::uint32_t narrow) {
  put_two_byte_character_at(column, bytes, static_cast<unsigned>(std::countr_zero(narrow)));
}

// UTF-8, where a build writes a text as one word: the 2-byte sequences of
// the block's lines up to `in_block` (`columns`: where each line's column
// begins), once its lines are written. They lie within their lines' columns,
// which nothing behind them writes, and one loop for the block keeps the
// lines of text, which seldom hold one, free of a test and of a register
// each; random bytes hold one in most blocks.
[[gnu::always_inline]] inline void put_block_two_byte_characters(char* const* columns,
                                                                 const unsigned char* data,
                                                                 std::uint64_t narrow,
                                                                 unsigned in_block) {
  if (in_block < block_lines) narrow &= ~std::uint64_t{0} >> (64 - 16 * in_block);
  for (; narrow != 0; narrow &= narrow - 1) {
    const auto q = static_cast<unsigned>(std::countr_zero(narrow));
    put_two_byte_character_at(columns[q / 16], data + 16 * (q / 16), q % 16);
  }
}

// The line end and the byte behind it as one word, which a store takes as
// it stands rather than loading it from line_end each line.
inline constexpr std::uint32_t line_end_lanes = [] {
  static_assert(sizeof line_end == sizeof(std::uint32_t));
  std::uint32_t word = 0;
  for (unsigned k = 0; k < sizeof line_end; ++k)
    word |= std::uint32_t{static_cast<unsigned char>(line_end[k])} << 8 * k;
  return word;
}();

// A line holds at most six 3-byte sequences that begin in it: where it
// holds one, six steps without a branch, as the count varies from line to
// line of text (a test for the sixth, which a third of the lines of
// Japanese text need, mispredicts more than the step costs).
inline constexpr int most_three_byte_starts = 6;

// UTF-8: the characters over the bytes alone, each in exactly its
// positions: the 3-byte sequences and then the 2-byte ones that may show a
// form (where a build writes a text as one word, those after the block's
// lines: put_block_two_byte_characters()), from the table; then the line
// end behind the last. Every other sequence shows what its bytes show
// alone, but for the dots behind the end of the line where it crosses it.
// The carried bytes got their spaces in the vector. Returns the line's end.
template <Mode mode>
[[gnu::always_inline]] inline char* finish_utf8_line(char* line, const unsigned char* bytes,
                                                     const std::uint16_t* code_points,
                                                     const char* shown, const BlockPairs& pairs,
                                                     unsigned i, unsigned& carried) {
  // encoded_pairs() left out the carried bytes.
  const unsigned shift = 16 * i;
  const std::uint32_t three = static_cast<std::uint32_t>(pairs.starts >> shift) & 0xFFFF;
  [[maybe_unused]] std::uint32_t narrow =
      static_cast<std::uint32_t>(pairs.narrow >> shift) & 0xFFFF;
  const std::uint32_t crossing = static_cast<std::uint32_t>(pairs.hidden >> shift) & 0xFFFF;
  // The vector wrote dots in positions 16 to 19, which a character's text,
  // or the line end, overwrites where no 2- or 4-byte sequence crosses.
  char* column = line + column_start;
  // Three maxima rather than one bit width of the masks together: lines of
  // random bytes, which seldom hold a 3-byte sequence, take fewer steps.
  const int positions = std::max({16, static_cast<int>(std::bit_width(three)) + 2,
                                  static_cast<int>(std::bit_width(crossing)) + 3});
  // Lines of text hold 3-byte sequences and seldom others; lines of random
  // bytes seldom a 3-byte one and seldom a 2-byte one that shows a form.
  // A build that computes the code points here saves the spare steps.
  if constexpr (!Simd::byte_shuffle) {
    for (std::uint32_t starts = three; starts != 0; starts &= starts - 1)
      put_three_byte_character(column, bytes, code_points, starts);
  } else if (three != 0) {
    // 64 bits wide, as the steps' positions.
    std::uint64_t starts = three | spare_three_byte_starts;
    for (int k = 0; k < most_three_byte_starts; ++k, starts &= starts - 1)
      put_three_byte_character(column, bytes, code_points, starts);
    put_back_behind_characters(column, shown, three);
  }
  if constexpr (!Simd::whole_word_texts) {
    for (; narrow != 0; narrow &= narrow - 1) put_two_byte_character(column, bytes, narrow);
  }
  // With the byte behind it, one store.
  put_lanes(column + positions, line_end_lanes);
  carried = static_cast<unsigned>(positions - 16);
  return column + positions + line_end_length;
}

// UTF-8 and EUC-JP under /A: every byte alone, no byte carried but the ones
// given to the first line.
inline char* finish_encoded_none_line(char* line, const unsigned char* bytes, unsigned& carried) {
  if (carried != 0) {
    const std::uint64_t low = lone_word(word_at(bytes));
    const std::uint64_t spaces = carried_bytes(8 * carried) & every_byte(' ');
    put_lanes(line + column_start,
              static_cast<std::uint32_t>((low & ~carried_bytes(8 * carried)) | spaces));
    carried = 0;
  }
  return line + 79;
}
