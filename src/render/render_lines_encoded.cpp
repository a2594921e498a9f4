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

namespace {

// "HH  " for every byte value: a slot of the hex area, its space and one
// byte more, which the next slot (or the closing spaces) overwrites, so
// that each slot is one store of four bytes.
struct HexSlots {
  char slot[256][4];
  constexpr HexSlots() : slot() {
    for (int v = 0; v < 256; ++v) {
      slot[v][0] = hex_digits[v >> 4];
      slot[v][1] = hex_digits[v & 15];
      slot[v][2] = ' ';
      slot[v][3] = ' ';
    }
  }
};
inline constexpr HexSlots hex_slots;

// Columns 0 to 59: the address, ": ", the sixteen slots with "-" after the
// eighth, and two spaces.
char* put_line_start(char* out, std::uint32_t address, const unsigned char* line) {
  out = put_hex_pair(out, address >> 24);
  out = put_hex_pair(out, address >> 16);
  out = put_hex_pair(out, address >> 8);
  out = put_hex_pair(out, address);
  out[0] = ':';
  out[1] = ' ';
  out += 2;
  for (int k = 0; k < 16; ++k) std::memcpy(out + 3 * k, hex_slots.slot[line[k]], 4);
  out[3 * 7 + 2] = '-';
  out[3 * 16 + 1] = ' ';
  return out + 3 * 16 + 2;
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
    out += positions;
    carry = positions - 16;
    out[0] = ' ';
    out[1] = '\r';
    out[2] = '\n';
    out += 3;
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
