// The bulk renderer of EUC-JP and UTF-8 text, built from tables rather than
// step by step: the hex area a slot per store, and in the character column
// one table look-up settles every byte that begins no character of more
// than one byte (the most of binary data and of ASCII); a character of
// more bytes is read by the column rules themselves and written with one
// store.
#include "render_lines_encoded.h"

#include <cstddef>
#include <cstring>

#include "dump_text.h"
#include "encoded_column.h"

namespace {

// "HH  " for every byte value: a slot of the hex area, its space and one
// byte more, which the next slot (or the closing spaces) overwrites, so
// that each slot is one store of four bytes.
struct HexSlots {
  char slot[256][4];
  constexpr HexSlots() : slot() {
    constexpr char digits[] = "0123456789ABCDEF";
    for (int v = 0; v < 256; ++v) {
      slot[v][0] = digits[v >> 4];
      slot[v][1] = digits[v & 15];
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

// Per byte value: whether it may begin a character of more than one byte,
// and what it shows alone. Made from the column rules by the compiler.
struct LoneBytes {
  bool may_begin[256];
  char shown[256];
  constexpr explicit LoneBytes(Encoding encoding) : may_begin(), shown() {
    for (int v = 0; v < 256; ++v) {
      const auto c = static_cast<unsigned char>(v);
      may_begin[v] = encoding == Encoding::utf8 ? utf8_length(c) > 1
                                                : is_euc_byte(c) || c == 0x8E || c == 0x8F;
      const EncodedCharacter alone = lone_byte(c);
      shown[v] = alone.form != 0 ? static_cast<char>(alone.form) : '.';
    }
  }
};
inline constexpr LoneBytes utf8_lone_bytes(Encoding::utf8);
inline constexpr LoneBytes euc_jp_lone_bytes(Encoding::euc_jp);

// A character of two to four bytes as one store of four: its form and
// spaces, or dots. What it writes behind the character's positions, the
// next position or the line end overwrites.
void put_character(char* out, EncodedCharacter character) {
  char text[4] = {'.', '.', '.', '.'};
  if (character.form >= 0x100) {
    text[0] = static_cast<char>(character.form >> 8);
    text[1] = static_cast<char>(character.form);
    text[2] = text[3] = ' ';
  } else if (character.form != 0) {
    text[0] = static_cast<char>(character.form);
    text[1] = text[2] = text[3] = ' ';
  }
  std::memcpy(out, text, 4);
}

// The column of one whole line: a position per byte, so a character that
// begins at byte p writes at p. Returns the positions written, 16 to 19;
// those past 16 are the carry of the next line.
template <Encoding encoding>
int put_column(char* out, const unsigned char* line, int carry, bool no_gaiji) {
  const LoneBytes& lone = encoding == Encoding::utf8 ? utf8_lone_bytes : euc_jp_lone_bytes;
  int p = 0;
  for (; p < carry; ++p) out[p] = ' ';
  while (p < 16) {
    const unsigned char c = line[p];
    if (!lone.may_begin[c]) {
      out[p++] = lone.shown[c];
      continue;
    }
    const EncodedCharacter character = encoding == Encoding::utf8
                                           ? utf8_character(line + p, no_gaiji)
                                           : euc_jp_character(line + p, no_gaiji);
    if (character.length == 1) {
      out[p++] = '.';
      continue;
    }
    put_character(out + p, character);
    p += character.length;
  }
  return p;
}

// Under /A no character forms: every byte shows alone.
int put_lone_column(char* out, const unsigned char* line, int carry) {
  int p = 0;
  for (; p < carry; ++p) out[p] = ' ';
  for (; p < 16; ++p) out[p] = utf8_lone_bytes.shown[line[p]];
  return 16;
}

int put_any_lone_column(char* out, const unsigned char* line, int carry, bool) {
  return put_lone_column(out, line, carry);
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
    return render_chunk(output, first, data, carry, count, put_any_lone_column, false);
  if (rules.encoding == Encoding::utf8)
    return render_chunk(output, first, data, carry, count, put_column<Encoding::utf8>,
                        rules.no_gaiji);
  return render_chunk(output, first, data, carry, count, put_column<Encoding::euc_jp>,
                      rules.no_gaiji);
}
