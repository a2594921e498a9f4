#include "encoding_sample.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr bool in(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

// The well-formedness of a sample is walked byte by byte as a state: between
// sequences, inside one (what its next byte must be), or rejected for good.
// A state other than `rejected` at the end of the sample means that the last
// sequence, if the end cut it, is right so far.
enum State : std::uint8_t {
  between,
  rejected,
  // UTF-8: how many more bytes 80h-BFh, or the narrower second byte after
  // E0h, EDh, F0h and F4h.
  one_more,
  two_more,
  three_more,
  after_e0,
  after_ed,
  after_f0,
  after_f4,
  // EUC-JP: a second byte A1h-FEh; a half-width katakana after 8Eh; the
  // first of the two bytes of JIS X 0212 after 8Fh.
  second_of_pair,
  kana_after_8e,
  row_after_8f,
  state_count
};

// Unicode's table of well-formed UTF-8 byte sequences: no overlong form, no
// surrogate, nothing above U+10FFFF.
constexpr State utf8_next(State state, unsigned char c) {
  const bool continuation = in(c, 0x80, 0xBF);
  switch (state) {
    case between:
      if (c < 0x80) return between;
      if (in(c, 0xC2, 0xDF)) return one_more;
      if (c == 0xE0) return after_e0;
      if (c == 0xED) return after_ed;
      if (in(c, 0xE1, 0xEF)) return two_more;
      if (c == 0xF0) return after_f0;
      if (in(c, 0xF1, 0xF3)) return three_more;
      if (c == 0xF4) return after_f4;
      return rejected;
    case one_more:
      return continuation ? between : rejected;
    case two_more:
      return continuation ? one_more : rejected;
    case three_more:
      return continuation ? two_more : rejected;
    case after_e0:
      return in(c, 0xA0, 0xBF) ? one_more : rejected;
    case after_ed:
      return in(c, 0x80, 0x9F) ? one_more : rejected;
    case after_f0:
      return in(c, 0x90, 0xBF) ? two_more : rejected;
    case after_f4:
      return in(c, 0x80, 0x8F) ? two_more : rejected;
    default:
      return rejected;
  }
}

// EUC-JP: JIS X 0208 as two bytes A1h-FEh, half-width katakana A1h-DFh after
// 8Eh, JIS X 0212 as two bytes A1h-FEh after 8Fh.
constexpr State euc_jp_next(State state, unsigned char c) {
  const bool euc_byte = in(c, 0xA1, 0xFE);
  switch (state) {
    case between:
      if (c < 0x80) return between;
      if (euc_byte) return second_of_pair;
      if (c == 0x8E) return kana_after_8e;
      if (c == 0x8F) return row_after_8f;
      return rejected;
    case second_of_pair:
      return euc_byte ? between : rejected;
    case kana_after_8e:
      return in(c, 0xA1, 0xDF) ? between : rejected;
    case row_after_8f:
      return euc_byte ? second_of_pair : rejected;
    default:
      return rejected;
  }
}

using Transitions = std::array<std::array<std::uint8_t, 256>, state_count>;

// The rule as a table, by state and byte, made by the compiler.
constexpr Transitions transitions_of(State (*next)(State, unsigned char)) {
  Transitions table{};
  for (int s = 0; s < state_count; ++s) {
    for (int c = 0; c < 256; ++c)
      table[s][c] = next(static_cast<State>(s), static_cast<unsigned char>(c));
  }
  return table;
}

// An encoding as a sample is judged in: its sequences, and the bytes that may
// continue a character begun before the sample, at most `most_inside` of them.
struct SampleRules {
  Transitions next;
  std::size_t most_inside;
  unsigned char inside_low, inside_high;
};

constexpr SampleRules utf8_rules = {transitions_of(utf8_next), 3, 0x80, 0xBF};
constexpr SampleRules euc_jp_rules = {transitions_of(euc_jp_next), 2, 0xA1, 0xFE};

bool all_ascii(const unsigned char* bytes) {
  std::uint64_t words[2];
  std::memcpy(words, bytes, sizeof words);
  return ((words[0] | words[1]) & 0x8080808080808080u) == 0;
}

// Whether every byte from 80h up from `from` on belongs to a well-formed
// sequence. Sixteen bytes at a time, a run of ASCII at once; `rejected`
// holds once reached, so it is looked for once a block.
bool well_formed(const unsigned char* bytes, std::size_t from, std::size_t count,
                 const Transitions& next) {
  std::uint8_t state = between;
  std::size_t i = from;
  for (; i + 16 <= count; i += 16) {
    if (state == between && all_ascii(bytes + i)) continue;
    for (std::size_t k = 0; k < 16; ++k) state = next[state][bytes[i + k]];
    if (state == rejected) return false;
  }
  for (; i < count; ++i) state = next[state][bytes[i]];
  return state != rejected;
}

// Well-formed as it stands, or after dropping the leading bytes that may be
// the rest of a character begun before the sample.
bool well_formed_from_inside(const unsigned char* bytes, std::size_t count,
                             const SampleRules& rules) {
  for (std::size_t dropped = 0; dropped <= rules.most_inside && dropped <= count; ++dropped) {
    if (dropped > 0 && !in(bytes[dropped - 1], rules.inside_low, rules.inside_high)) return false;
    if (well_formed(bytes, dropped, count, rules.next)) return true;
  }
  return false;
}

bool has_high_byte(const unsigned char* bytes, std::size_t count) {
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    if (!all_ascii(bytes + i)) return true;
  }
  for (; i < count; ++i) {
    if (bytes[i] >= 0x80) return true;
  }
  return false;
}

}  // namespace

Encoding sample_encoding(const unsigned char* sample, std::size_t count) {
  if (!has_high_byte(sample, count)) return Encoding::shift_jis;
  if (well_formed_from_inside(sample, count, utf8_rules)) return Encoding::utf8;
  if (well_formed_from_inside(sample, count, euc_jp_rules)) return Encoding::euc_jp;
  return Encoding::shift_jis;
}
