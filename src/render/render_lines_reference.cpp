// The plain bulk renderer: every line built step by step from hex_pairs and
// the walk of the column rules, in every encoding. It is the measure for the
// fast builds and the fallback where none of them applies.
#include "render_lines_reference.h"

#include <cstddef>
#include <cstring>

#include "char_column.h"
#include "dump_text.h"
#include "encoded_column.h"

namespace {

char* put_address(char* out, std::uint32_t address) {
  out = put_hex_pair(out, address >> 24);
  out = put_hex_pair(out, address >> 16);
  out = put_hex_pair(out, address >> 8);
  out = put_hex_pair(out, address);
  *out++ = ':';
  *out++ = ' ';
  return out;
}

// Columns 10 to 59: sixteen slots, the "-" after the eighth, two spaces.
char* put_hex_area(char* out, const unsigned char* line) {
  for (int k = 0; k < 16; ++k) {
    out = put_hex_pair(out, line[k]);
    *out++ = ' ';
  }
  out[-3 * 8 - 1] = '-';
  *out++ = ' ';
  *out++ = ' ';
  return out;
}

char* put_line_end(char* out) {
  out[0] = ' ';
  out[1] = '\r';
  out[2] = '\n';
  return out + 3;
}

}  // namespace

int render_lines_reference(char* output, std::int32_t address, const unsigned char* data, int carry,
                           unsigned count) {
  const ColumnRules rules = current_column_rules(ColumnOrder::gaiji_before_ascii_only);
  const EncodedRules encoded_rules = current_encoded_rules();
  const bool shift_jis = dump_encoding() == Encoding::shift_jis;
  const bool guides = opt_guides != 0;
  auto line_address = static_cast<std::uint32_t>(address);
  std::size_t out_length = 0;
  for (unsigned i = 0; i < count; ++i, line_address += 16, data += 16) {
    char* out = output + out_length;
    if (guides && (line_address & 0xFF) == 0) out = put_column_header(out);
    out = put_address(out, line_address);
    out = put_hex_area(out, data);
    if (shift_jis) {
      ColumnEnd end = write_char_column(out, data, carry, 0, 15, rules, true);
      out += end.length;
      carry = end.crossed ? 1 : 0;
    } else {
      EncodedColumnEnd end = write_encoded_column(out, data, carry, 0, 15, encoded_rules);
      out += end.length;
      carry = end.overhang;
    }
    out = put_line_end(out);
    out_length = static_cast<std::size_t>(out - output);
  }
  con_write_block(output, out_length);
  return carry;
}
