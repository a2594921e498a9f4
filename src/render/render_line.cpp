#include "render_line.h"

#include "char_column.h"
#include "colour_lines.h"
#include "dump_text.h"
#include "encoded_column.h"
#include "line_layout.h"

namespace {

// Shift-JIS: a 2-byte character that the end of the range cuts shows as
// one ".". Returns the end of the column and sets `result`.
char* put_shift_jis_column(char* out, const unsigned char* data, int carry, int first, int last,
                           int more_follows, int& result) {
  ColumnEnd end =
      write_char_column(out, data, carry, first, last,
                        current_column_rules(ColumnOrder::ascii_only_before_gaiji), false);
  // The carry for the following line says whether this line's last item
  // took the byte behind the range; a carry passed in says nothing about that.
  result = end.crossed ? 1 : 0;
  // The range ends inside this character: its second byte is not part of the
  // dump, so the whole character (and any extra space) becomes one ".".
  if (end.crossed && !more_follows) {
    end.length = end.last_item_start;
    out[end.length++] = '.';
  }
  return out + end.length;
}

// EUC-JP and UTF-8: a character is formed only from bytes of the range, so
// the bytes behind `last` count as 00h unless more lines follow; a cut
// character thus shows one "." per byte of it in the range. A character that
// the next line ends is shown whole, and `result` counts its bytes there.
char* put_encoded_column(char* out, const unsigned char* data, int carry, int first, int last,
                         int more_follows, int& result) {
  unsigned char window[16 + 4] = {};
  const int readable = last + 1 + (more_follows ? look_ahead_bytes(dump_encoding()) : 0);
  for (int k = first; k < readable; ++k) window[k] = data[k];
  const EncodedColumnEnd end =
      write_encoded_column(out, window, carry, first, last, current_encoded_rules());
  result = end.overhang;
  return out + end.length;
}

}  // namespace

int render_line(char* line, std::int32_t address, const unsigned char* data, int carry, int first,
                int last, int more_follows) {
  char* out = put_partial_line_start(line, static_cast<std::uint32_t>(address), data, first, last);

  for (int k = 0; k < first; ++k) *out++ = ' ';
  int result = 0;
  if (dump_encoding() == Encoding::shift_jis) {
    out = put_shift_jis_column(out, data, carry, first, last, more_follows, result);
  } else {
    out = put_encoded_column(out, data, carry, first, last, more_follows, result);
  }

  out = put_line_end(out);
  *out = '\0';
  if (colour_dump) colour_range_line(line, data, carry, first, last, more_follows);
  return result;
}
