// The plain bulk renderer: every line built step by step from the line's
// layout and the walk of the column rules, in every encoding. It is the measure for the
// fast builds and the fallback where none of them applies.
#include "render_lines_reference.h"

#include <cstddef>
#include <cstring>

#include "char_column.h"
#include "dump_text.h"
#include "encoded_column.h"
#include "line_layout.h"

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
    out = put_line_start(out, line_address, data);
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
