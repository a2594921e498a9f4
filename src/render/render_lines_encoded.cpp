// The bulk renderer of EUC-JP and UTF-8 text, built from tables rather than
// step by step: the hex area a slot per store, and in the character column
// one table look-up settles every byte that begins no character of more
// than one byte (the most of binary data and of ASCII); a character of
// more bytes is read by the column rules themselves and written with one
// store.
#include "render_lines_encoded.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "byte_lanes.h"
#include "dump_text.h"
#include "encoded_characters.h"
#include "line_layout.h"

namespace {

// ---- Where characters may begin ----------------------------------------------------

// Bit p set when a character of more than one byte may begin at byte p (0
// to 15): a byte that can begin one followed by a byte that can continue
// it. Every position where the rules find one is among them; the rules
// decide at each.
template <Encoding encoding>
std::uint32_t possible_starts(std::uint64_t low_word, std::uint64_t high_word,
                              unsigned char byte_16) {
  auto bits_of = [](std::uint64_t low_flags, std::uint64_t high_flags) {
    return gather_flags(low_flags) | gather_flags(high_flags) << 8;
  };
  if constexpr (encoding == Encoding::utf8) {
    // C0h to FFh may begin a sequence, 80h to BFh continue one.
    const std::uint32_t leads =
        bits_of(low_word & (low_word << 1) & high_bits, high_word & (high_word << 1) & high_bits);
    const std::uint32_t continuations = bits_of(low_word & ~(low_word << 1) & high_bits,
                                                high_word & ~(high_word << 1) & high_bits) |
                                        static_cast<std::uint32_t>(is_utf8_continuation(byte_16))
                                            << 16;
    return leads & (continuations >> 1);
  } else {
    // A1h to FEh and the two single shifts may begin a character, A1h to FEh
    // continue one. The shifts differ in bit 0 alone.
    static_assert(euc_x0212_shift == (euc_kana_shift | 1));
    const std::uint32_t euc_bytes = bits_of(euc_byte_flags(low_word), euc_byte_flags(high_word)) |
                                    static_cast<std::uint32_t>(is_euc_byte(byte_16)) << 16;
    const std::uint64_t not_8e_8f = ~every_byte(0x01);
    const std::uint32_t single_shifts =
        bits_of(zero_byte_flags((low_word ^ every_byte(euc_kana_shift)) & not_8e_8f),
                zero_byte_flags((high_word ^ every_byte(euc_kana_shift)) & not_8e_8f));
    return ((euc_bytes & 0xFFFF) | single_shifts) & (euc_bytes >> 1);
  }
}

// ---- The column ----------------------------------------------------------------------

// A character of two to four bytes over the positions `out` to `out` + 3:
// its form and spaces, or dots; the positions behind it keep `shown`, what
// they show alone, so that it is one store of four bytes. Selects rather
// than branches: in text the kind of form changes from one character to
// the next.
void put_character(char* out, EncodedCharacter character, const char* shown) {
  static constexpr std::uint32_t own_bytes[5] = {0, 0, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF};
  const unsigned form = character.form;
  const std::uint32_t pair = (form >> 8) | (form & 0xFF) << 8 | 0x20200000u;
  const std::uint32_t single = form | 0x20202000u;
  std::uint32_t text = form >= 0x100 ? pair : single;
  text = form != 0 ? text : 0x2E2E2E2Eu;
  const std::uint32_t own = own_bytes[character.length];
  put_lanes(out, (text & own) | (lanes_at<std::uint32_t>(shown) & ~own));
}

// The leads of a 3-byte sequence whose second byte may be any continuation
// byte (all but E0h and EDh, by the rules), so that a candidate's second
// byte needs no test of its own.
struct CommonUtf8Leads {
  bool of[256];
  constexpr CommonUtf8Leads() : of() {
    for (int v = 0; v < 256; ++v) {
      const auto lead = static_cast<unsigned char>(v);
      of[v] = utf8_leads.length[v] == 3 && utf8_leads.second_low[v] == 0x80 &&
              utf8_leads.second_fits(lead, 0xBF);
    }
  }
};
inline constexpr CommonUtf8Leads common_utf8_leads;

// The characters that make up most Japanese text, written in exactly their
// positions where one begins at `bytes` (which possible_starts() found):
// in EUC-JP a JIS X 0208 character, whose converted bytes fill its two
// positions; in UTF-8 a 3-byte sequence with no narrower second byte.
// Returns its length, or 0 for any other.
template <Encoding encoding>
int put_common_character(char* out, const unsigned char* bytes, bool no_gaiji) {
  const unsigned char lead = bytes[0];
  if constexpr (encoding == Encoding::euc_jp) {
    // The first byte is A1h to FEh or a single shift, the second A1h to
    // FEh, as every candidate's.
    if (lead < 0xA1 || (no_gaiji && euc_hidden_by_no_gaiji(lead))) return 0;
    out[0] = static_cast<char>(euc_x0208_first(lead));
    out[1] = static_cast<char>(euc_x0208_second(lead, bytes[1]));
    return 2;
  } else {
    // The second byte continues, as every candidate's does.
    if (!common_utf8_leads.of[lead] || !is_utf8_continuation(bytes[2])) return 0;
    const unsigned form = utf8_bmp_form(utf8_code_point(bytes, 3), no_gaiji);
    const bool pair = form >= 0x100, none = form == 0;
    out[0] = none ? '.' : static_cast<char>(pair ? form >> 8 : form);
    out[1] = none ? '.' : pair ? static_cast<char>(form) : ' ';
    out[2] = none ? '.' : ' ';
    return 3;
  }
}

// The column of one whole line; a character that begins at byte p fills
// positions from p on, one per byte. Returns the positions, 16 to 19: those
// past 16 are the carry of the next line. First every byte as it shows
// alone, then the characters over them.
template <Encoding encoding>
int put_column(char* out, const unsigned char* line, int carry, bool no_gaiji) {
  const std::uint64_t low_word = word_at(line);
  const std::uint64_t high_word = word_at(line + 8);
  // The carried bytes show spaces and begin nothing.
  const std::uint64_t carried = (std::uint64_t{1} << (8 * carry)) - 1;
  char shown[24];
  put_word(shown, (lone_word(low_word) & ~carried) | (every_byte(' ') & carried));
  put_word(shown + 8, lone_word(high_word));
  put_word(shown + 16, every_byte(' '));
  std::memcpy(out, shown, 16);

  std::uint32_t starts = possible_starts<encoding>(low_word, high_word, line[16]) & (~0u << carry);
  int positions = 16;
  while (starts != 0) {
    const int p = std::countr_zero(starts);
    if (const int length = put_common_character<encoding>(out + p, line + p, no_gaiji)) {
      positions = p + length;
      starts &= ~0u << positions;
      continue;
    }
    const EncodedCharacter character = encoding == Encoding::utf8
                                           ? utf8_character(line + p, no_gaiji)
                                           : euc_jp_character(line + p, no_gaiji);
    if (character.length == 1) {
      starts &= starts - 1;
      continue;
    }
    put_character(out + p, character, shown + p);
    positions = p + character.length;
    starts &= ~0u << positions;
  }
  return positions > 16 ? positions : 16;
}

// Under /A no character forms: every byte shows alone.
int put_lone_column(char* out, const unsigned char* line, int carry, bool) {
  const std::uint64_t carried = (std::uint64_t{1} << (8 * carry)) - 1;
  put_word(out, (lone_word(word_at(line)) & ~carried) | (every_byte(' ') & carried));
  put_word(out + 8, lone_word(word_at(line + 8)));
  return 16;
}

template <typename Writer>
int render_chunk(char* output, std::uint32_t address, const unsigned char* data, int carry,
                 unsigned count, Writer put_column_of, bool no_gaiji) {
  const bool guides = opt_guides != 0;
  char* out = output;
  for (unsigned i = 0; i < count; ++i, address += 16, data += 16) {
    if (guides && (address & 0xFF) == 0) out = put_column_header(out);
    out = put_line_start(out, address, data);
    const int positions = put_column_of(out, data, carry, no_gaiji);
    out = put_line_end(out + positions);
    carry = positions - 16;
  }
  con_write_block(output, static_cast<std::size_t>(out - output));
  return carry;
}

}  // namespace

int render_lines_encoded(char* output, std::int32_t address, const unsigned char* data, int carry,
                         unsigned count) {
  const EncodedRules rules = current_encoded_rules();
  const auto first = static_cast<std::uint32_t>(address);
  if (rules.ascii_only)
    return render_chunk(output, first, data, carry, count, put_lone_column, false);
  if (rules.encoding == Encoding::utf8)
    return render_chunk(output, first, data, carry, count, put_column<Encoding::utf8>,
                        rules.no_gaiji);
  return render_chunk(output, first, data, carry, count, put_column<Encoding::euc_jp>,
                      rules.no_gaiji);
}
