// Standard input cannot be positioned and tells its length only by ending,
// so the driver reads chunk after chunk and learns which line is the last
// only when a read comes back short. A read that fails is no end: what
// arrived is shown and closed as usual, and then the run ends with exit
// code 1, before any file argument. Standard input that standard output
// writes too is refused before anything is dumped or asked for: the dump
// would read its own output back and grow the file until the disk is full.
#include "dump_stdin.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dump_buffers.h"
#include "dump_text.h"
#include "encoding_sample.h"
#include "exit_codes.h"
#include "message_out.h"
#include "messages.h"
#include "platform.h"
#include "render_line.h"
#include "render_lines.h"
#include "settings.h"

namespace {

// Where the dump's bytes come from: under auto the sample first, which was
// read before the first line and cannot be read again, then standard input
// itself; otherwise standard input alone.
struct StdinSource {
  const unsigned char* sample;  // the sample's bytes not yet taken
  std::size_t sample_left;
  bool sample_ended_input;  // the sample's read came back short: nothing follows it
  bool sample_failed;       // ... because a read failed
};

// Fills `count` bytes at `to` as one read of standard input would: fewer
// only at the end of the input or when it broke off.
StdinRead take_input(StdinSource& source, unsigned char* to, std::size_t count) {
  const std::size_t taken = std::min(count, source.sample_left);
  if (taken > 0) {
    std::memcpy(to, source.sample, taken);
    source.sample += taken;
    source.sample_left -= taken;
  }
  if (taken == count) return {taken, false};
  if (source.sample_ended_input) return {taken, source.sample_failed};
  StdinRead more = read_stdin(to + taken, count - taken);
  return {taken + more.count, more.failed};
}

// Under auto, the first bytes of the input choose the dump's encoding; a
// pipe that delivers slowly is waited for until they, or its end, arrive.
StdinSource sample_input(const DumpBuffers& buffers) {
  if (opt_encoding != Encoding::automatic) return {nullptr, 0, false, false};
  const StdinRead got = read_stdin(buffers.sample, encoding_sample_size);
  sampled_encoding = sample_encoding(buffers.sample, got.count);
  return {buffers.sample, got.count, got.count < encoding_sample_size, got.failed};
}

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
  if (stdin_is_stdout()) fail_with(msg_stdin_is_stdout, exit_cannot_open);
  // Refusals lower the chunk by one line at a time: every count down to 1
  // is tried before the run gives up.
  DumpBuffers buffers = acquire_dump_buffers(1);
  print_column_header();
  StdinSource source = sample_input(buffers);

  const std::size_t chunk_bytes = static_cast<std::size_t>(buffers.chunk_lines) * 16;
  const auto look_ahead = static_cast<std::size_t>(look_ahead_bytes());
  std::int32_t address = 0;
  int carry = 0;
  // The first read takes the look-ahead bytes behind a chunk too, which let
  // a character straddle the chunk's end.
  StdinRead got = take_input(source, buffers.data, chunk_bytes + look_ahead);
  if (got.count > 0) {
    std::size_t fill = got.count - 1;  // index of the last byte held
    while (fill == chunk_bytes + look_ahead - 1 && !got.failed) {
      carry = render_lines(buffers.output, address, buffers.data, carry,
                           static_cast<unsigned>(buffers.chunk_lines));
      address = advance(address, static_cast<std::size_t>(buffers.chunk_lines));
      std::memmove(buffers.data, buffers.data + chunk_bytes, look_ahead);
      got = take_input(source, buffers.data + look_ahead, chunk_bytes);
      fill = look_ahead - 1 + got.count;
    }
    dump_rest(buffers, address, fill, carry);
  }
  // Empty input has no line to show; the separator still closes the dump.
  print_separator();
  release_dump_buffers(buffers);
  if (got.failed) fail_with(msg_stdin_read_failed, exit_cannot_open);
}
