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
