// Standard input cannot be positioned and tells its length only by ending,
// so the driver reads chunk after chunk and learns which line is the last
// only when a read comes back short.
#include "dump_stdin.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dump_buffers.h"
#include "dump_text.h"
#include "platform.h"
#include "render_line.h"
#include "render_lines.h"
#include "settings.h"

namespace {

std::int32_t advance(std::int32_t address, std::size_t lines) {
  return add32(address, static_cast<std::int32_t>(lines * 16));
}

// The bytes 0 to `fill` of the data buffer are the rest of the input, 1 or
// more bytes: its whole lines through the bulk renderer, then the last line,
// which is never followed by more and so shows a cut 2-byte character as ".".
void dump_rest(const DumpBuffers& buffers, std::int32_t address, std::size_t fill, int carry) {
  // No input byte follows the last one; fixed 00h behind it keep the
  // look-ahead of the last lines from depending on what the buffer held
  // before, and continue no character.
  std::size_t whole = fill / 16;
  const std::size_t zeros_end =
      std::max(fill + 2, whole * 16 + static_cast<std::size_t>(look_ahead_bytes()));
  std::memset(buffers.data + fill + 1, 0, zeros_end - (fill + 1));
  if (whole > 0) {
    carry =
        render_lines(buffers.output, address, buffers.data, carry, static_cast<unsigned>(whole));
    address = advance(address, whole);
  }
  if (opt_guides && (address & 0xFF) == 0) print_column_header();
  char line[line_buffer_size];
  render_line(line, address, buffers.data + whole * 16, carry, 0, static_cast<int>(fill % 16), 0);
  con_write(line);
}

}  // namespace

void dump_stdin() {
  // Refusals lower the chunk by one line at a time: every count down to 1
  // is tried before the run gives up.
  DumpBuffers buffers = acquire_dump_buffers(1);
  print_column_header();

  const std::size_t chunk_bytes = static_cast<std::size_t>(buffers.chunk_lines) * 16;
  const auto look_ahead = static_cast<std::size_t>(look_ahead_bytes());
  std::int32_t address = 0;
  int carry = 0;
  // The first read takes the look-ahead bytes behind a chunk too, which let
  // a character straddle the chunk's end.
  std::size_t delivered = read_stdin(buffers.data, chunk_bytes + look_ahead);
  if (delivered > 0) {
    std::size_t fill = delivered - 1;  // index of the last byte held
    while (fill == chunk_bytes + look_ahead - 1) {
      carry = render_lines(buffers.output, address, buffers.data, carry,
                           static_cast<unsigned>(buffers.chunk_lines));
      address = advance(address, static_cast<std::size_t>(buffers.chunk_lines));
      std::memmove(buffers.data, buffers.data + chunk_bytes, look_ahead);
      fill = look_ahead - 1 + read_stdin(buffers.data + look_ahead, chunk_bytes);
    }
    dump_rest(buffers, address, fill, carry);
  }
  // Empty input has no line to show; the separator still closes the dump.
  print_separator();
  release_dump_buffers(buffers);
}
