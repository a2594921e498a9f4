#include "encoding_sample.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr bool in(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

// The first byte from 80h up at or after `from`, or `count`. Eight bytes at
// a time: runs of ASCII are most of the bytes of most texts.
std::size_t next_high_byte(const unsigned char* bytes, std::size_t from, std::size_t count) {
  std::size_t i = from;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (i < count && bytes[i] < 0x80) ++i;
  return i;
}

// The well-formed sequences that begin with one byte from 80h up: how many
// bytes they take (0: none begins with it), the range of their second byte
// and that of each byte after the second.
struct SequenceForm {
  std::size_t length;
  unsigned char second_low, second_high;
  unsigned char rest_low, rest_high;
};

// Unicode's table of well-formed UTF-8 byte sequences: no overlong form, no
// surrogate, nothing above U+10FFFF.
constexpr SequenceForm utf8_form(unsigned char lead) {
  if (in(lead, 0xC2, 0xDF)) return {2, 0x80, 0xBF, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF, 0x80, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F, 0x80, 0xBF};
  if (in(lead, 0xE1, 0xEF)) return {3, 0x80, 0xBF, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF, 0x80, 0xBF};
  if (in(lead, 0xF1, 0xF3)) return {4, 0x80, 0xBF, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F, 0x80, 0xBF};
  return {0, 0, 0, 0, 0};
}

// EUC-JP: JIS X 0208 as two bytes A1h-FEh, half-width katakana after 8Eh,
// JIS X 0212 as two bytes A1h-FEh after 8Fh.
constexpr SequenceForm euc_jp_form(unsigned char lead) {
  if (lead == 0x8E) return {2, 0xA1, 0xDF, 0, 0};
  if (lead == 0x8F) return {3, 0xA1, 0xFE, 0xA1, 0xFE};
  if (in(lead, 0xA1, 0xFE)) return {2, 0xA1, 0xFE, 0, 0};
  return {0, 0, 0, 0, 0};
}

// An encoding as the sample is judged in: its sequences, and the bytes that
// can continue a character that began before the sample, at most
// `most_inside` of them.
struct SampleRules {
  SequenceForm (*form_of)(unsigned char lead);
  std::size_t most_inside;
  unsigned char inside_low, inside_high;
};

constexpr SampleRules utf8_rules = {utf8_form, 3, 0x80, 0xBF};
constexpr SampleRules euc_jp_rules = {euc_jp_form, 2, 0xA1, 0xFE};

// Whether every byte from 80h up from `from` on belongs to a well-formed
// sequence. The end of the sample may cut the last one: it counts when the
// bytes it has are right so far.
bool well_formed(const unsigned char* bytes, std::size_t from, std::size_t count,
                 const SampleRules& rules) {
  for (std::size_t i = next_high_byte(bytes, from, count); i < count;
       i = next_high_byte(bytes, i, count)) {
    const SequenceForm form = rules.form_of(bytes[i]);
    if (form.length == 0) return false;
    const std::size_t present = std::min(form.length, count - i);
    if (present >= 2 && !in(bytes[i + 1], form.second_low, form.second_high)) return false;
    for (std::size_t k = 2; k < present; ++k) {
      if (!in(bytes[i + k], form.rest_low, form.rest_high)) return false;
    }
    i += present;
  }
  return true;
}

// Well-formed as it stands, or after dropping the leading bytes that may be
// the rest of a character begun before the sample.
bool well_formed_from_inside(const unsigned char* bytes, std::size_t count,
                             const SampleRules& rules) {
  for (std::size_t dropped = 0; dropped <= rules.most_inside && dropped <= count; ++dropped) {
    if (dropped > 0 && !in(bytes[dropped - 1], rules.inside_low, rules.inside_high)) return false;
    if (well_formed(bytes, dropped, count, rules)) return true;
  }
  return false;
}

}  // namespace

Encoding sample_encoding(const unsigned char* sample, std::size_t count) {
  if (next_high_byte(sample, 0, count) == count) return Encoding::shift_jis;
  if (well_formed_from_inside(sample, count, utf8_rules)) return Encoding::utf8;
  if (well_formed_from_inside(sample, count, euc_jp_rules)) return Encoding::euc_jp;
  return Encoding::shift_jis;
}
