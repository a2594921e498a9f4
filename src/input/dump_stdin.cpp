// Standard input cannot be positioned and tells its length only by ending,
// so the driver reads chunk after chunk and learns which line is the last
// only when a read comes back short. A read that fails is no end: what
// arrived is shown and closed as usual, and then the run ends with exit
// code 1, before any file argument.
#include "dump_stdin.h"

#include <cstddef>
#include <cstdint>

#include "dump_buffers.h"
#include "dump_text.h"
#include "exit_codes.h"
#include "message_out.h"
#include "messages.h"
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
  // No input byte follows the last one; a fixed 00h keeps the look-ahead of
  // the last line from depending on what the buffer held before.
  buffers.data[fill + 1] = 0;
  std::size_t whole = fill / 16;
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
  std::int32_t address = 0;
  int carry = 0;
  // The first read takes one byte more than a chunk: the look-ahead byte
  // that lets a 2-byte character straddle the chunk's end.
  StdinRead got = read_stdin(buffers.data, chunk_bytes + 1);
  if (got.count > 0) {
    std::size_t fill = got.count - 1;  // index of the last byte held
    while (fill == chunk_bytes && !got.failed) {
      carry = render_lines(buffers.output, address, buffers.data, carry,
                           static_cast<unsigned>(buffers.chunk_lines));
      address = advance(address, static_cast<std::size_t>(buffers.chunk_lines));
      buffers.data[0] = buffers.data[chunk_bytes];
      got = read_stdin(buffers.data + 1, chunk_bytes);
      fill = got.count;
    }
    dump_rest(buffers, address, fill, carry);
  }
  // Empty input has no line to show; the separator still closes the dump.
  print_separator();
  release_dump_buffers(buffers);
  if (got.failed) fail_with(msg_stdin_read_failed, exit_cannot_open);
}
