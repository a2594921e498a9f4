// One range of one file: the first line and the last line, which may be
// partial, through the single-line renderer; every whole line between them
// in chunks through the bulk renderer. The stream is positioned once and
// read straight on; the look-ahead bytes that end each read are the first
// bytes of the next line and move to the start of the data buffer, so a
// character can straddle the end of any line or chunk.
#include "dump_file.h"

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

// What one call works on while it walks the range.
struct RangeDump {
  FileStream* stream;
  DumpBuffers buffers;
  std::int32_t line_address;  // byte 0 of the next line to be rendered
  std::int32_t file_end;      // the last byte of the range
  std::size_t look_ahead;     // bytes behind a line that its last character may take
  std::size_t held;           // how many of those arrived behind the lines so far
  int carry;
  char line[line_buffer_size];
};

// The stream's own buffer: as large as granted, from 32767 bytes down to
// 1023. When even that is refused the stream keeps its default buffering;
// the dump does not depend on it.
void choose_stream_buffer(FileStream* stream) {
  for (int size = 32767; size >= 1023; size -= 1024) {
    if (set_stream_buffer(stream, static_cast<std::size_t>(size))) return;
  }
}

// Reads `count` bytes to `at`. Slots that the read leaves empty (past the
// end of the file) are set to 00h, so a look-ahead byte beyond the input
// never depends on what the buffer held before. Returns the count read.
std::size_t read_bytes(RangeDump& dump, unsigned char* at, std::size_t count) {
  std::size_t got = read_stream(dump.stream, at, count);
  if (got < count) std::memset(at + got, 0, count - got);
  return got;
}

void advance(RangeDump& dump, std::size_t lines) {
  dump.line_address = add32(dump.line_address, static_cast<std::int32_t>(lines * 16));
}

// A character is formed only from bytes of the range: the look-ahead bytes
// at `slots` (the first of them at `address`) that lie past its end hold
// 00h, as past the end of the input. A single look-ahead byte is always the
// first byte of a line of the range, so only the longer look-ahead of
// EUC-JP and UTF-8 can reach past it. The address has 64 bits, so that
// the slots behind a range that ends at 7FFFFFFFh do not wrap to 0.
void hold_range_end(const RangeDump& dump, unsigned char* slots, std::int64_t address) {
  for (std::size_t j = 0; j < dump.look_ahead; ++j) {
    if (address + static_cast<std::int64_t>(j) > dump.file_end) slots[j] = 0;
  }
}

// The look-ahead bytes at `from` become the first bytes of the next lines.
void move_look_ahead(const RangeDump& dump, std::size_t from) {
  std::memmove(dump.buffers.data, dump.buffers.data + from, dump.look_ahead);
}

// The line that closes the dump: bytes `first` to `last` of the line at
// `bytes`, with nothing after it, so a 2-byte character that begins at
// `last` is shown cut. The first line of a range stands right below the
// column header block of the file header and so never gets a guide line.
void write_closing_line(RangeDump& dump, const unsigned char* bytes, int first, int last,
                        bool may_guide) {
  if (may_guide && opt_guides && (dump.line_address & 0xFF) == 0) print_column_header();
  render_line(dump.line, dump.line_address, bytes, dump.carry, first, last, 0);
  con_write(dump.line);
}

// A chunk read came back short: bytes 0 to `fill` of the data buffer (the
// earlier look-ahead bytes that arrived and the bytes read behind them)
// are all there is. The lines that arrived are shown, the last of them as
// far as it arrived; nothing that was not read is shown, and the slots
// behind `fill` hold 00h.
void close_after_short_chunk(RangeDump& dump, std::size_t fill) {
  std::size_t whole = fill / 16;  // lines with at least their first look-ahead byte
  if (whole > 0) {
    dump.carry = render_lines(dump.buffers.output, dump.line_address, dump.buffers.data, dump.carry,
                              static_cast<unsigned>(whole));
    advance(dump, whole);
  }
  write_closing_line(dump, dump.buffers.data + whole * 16, 0, static_cast<int>(fill % 16), true);
}

// Renders `lines` whole lines: the buffer begins with the look-ahead bytes
// of the read before, the read fills the bytes behind them. False when the
// read came back short, or the input had already ended inside those bytes.
bool dump_chunk(RangeDump& dump, std::size_t lines) {
  unsigned char* data = dump.buffers.data;
  std::size_t wanted = lines * 16;
  std::size_t got =
      dump.held < dump.look_ahead ? 0 : read_bytes(dump, data + dump.look_ahead, wanted);
  // The read ends with the look-ahead bytes behind the chunk, of which all
  // but the first may lie past the range and past the end of the file.
  const std::int64_t read_from = std::int64_t{dump.line_address} + dump.look_ahead;
  const auto needed = static_cast<std::size_t>(std::min<std::int64_t>(
      static_cast<std::int64_t>(wanted), std::int64_t{dump.file_end} + 1 - read_from));
  if (got < needed) {
    close_after_short_chunk(dump, dump.held + got - 1);
    return false;
  }
  hold_range_end(dump, data + wanted,
                 std::int64_t{dump.line_address} + static_cast<std::int64_t>(wanted));
  dump.carry = render_lines(dump.buffers.output, dump.line_address, data, dump.carry,
                            static_cast<unsigned>(lines));
  advance(dump, lines);
  dump.held = dump.look_ahead;
  return true;
}

// The range lies in the line that the first read brought: the line and its
// look-ahead bytes, of which bytes `first` to `last` are needed.
bool dump_within_one_line(RangeDump& dump, std::size_t got, int first, int last) {
  std::size_t needed = static_cast<std::size_t>(last) + 1;
  if (got < needed) {
    if (got > static_cast<std::size_t>(first))
      write_closing_line(dump, dump.buffers.data, first, static_cast<int>(got) - 1, false);
    return false;
  }
  write_closing_line(dump, dump.buffers.data, first, last, false);
  return true;
}

// A range over two or more lines. Returns false when a read inside the
// range came back short; what arrived has been shown by then.
bool dump_lines(RangeDump& dump, std::size_t got, std::int32_t file_start, std::int32_t file_end) {
  const DumpBuffers& buffers = dump.buffers;
  unsigned char* data = buffers.data;
  int first = file_start & 15;
  // The first line and the first byte of the second line all lie in the
  // range; the other look-ahead bytes may lie behind it or behind the input.
  if (got < 17) {
    if (got > static_cast<std::size_t>(first))
      write_closing_line(dump, data, first, static_cast<int>(got) - 1, false);
    return false;
  }
  dump.held = std::min(got - 16, dump.look_ahead);
  hold_range_end(dump, data + 16, std::int64_t{dump.line_address} + 16);
  dump.carry = render_line(dump.line, dump.line_address, data, 0, first, 15, 1);
  con_write(dump.line);

  // Whole lines strictly between the first and the last: 32-bit counts,
  // since a range of several hundred megabytes passes 65535 full chunks.
  std::uint32_t span =
      static_cast<std::uint32_t>(file_end) - static_cast<std::uint32_t>(dump.line_address);
  std::uint32_t middle = (span >> 4) - 1;
  std::uint32_t chunk_lines = static_cast<std::uint32_t>(buffers.chunk_lines);
  std::uint32_t full_chunks = middle / chunk_lines;
  std::size_t rest = middle - full_chunks * chunk_lines;
  const std::size_t look_ahead_slot = static_cast<std::size_t>(chunk_lines) * 16;

  advance(dump, 1);
  std::memmove(data + look_ahead_slot, data + 16, dump.look_ahead);
  for (std::uint32_t chunk = 0; chunk < full_chunks; ++chunk) {
    move_look_ahead(dump, look_ahead_slot);
    if (!dump_chunk(dump, chunk_lines)) return false;
  }
  move_look_ahead(dump, look_ahead_slot);
  if (rest > 0 && !dump_chunk(dump, rest)) return false;

  // The last line: it begins with the look-ahead bytes of the chunk before;
  // its bytes to (file_end mod 16) must arrive, the rest are only read on.
  move_look_ahead(dump, rest * 16);
  std::size_t arrived = dump.held;
  if (dump.held == dump.look_ahead) arrived += read_bytes(dump, data + dump.look_ahead, 16);
  int last = file_end & 15;
  bool complete = arrived > static_cast<std::size_t>(last);
  write_closing_line(dump, data, 0, complete ? last : static_cast<int>(arrived) - 1, true);
  return complete;
}

// Under auto the range's own bytes choose the dump's encoding: from its
// first byte (not its first line's), as many as the sample block holds or
// the range has. False when they did not all arrive: `file_end` is then
// moved to the last byte that did, so the dump shows none past it.
bool sample_range(RangeDump& dump, std::int32_t file_start, std::int32_t& file_end) {
  const auto range_bytes = static_cast<std::uint64_t>(std::int64_t{file_end} - file_start + 1);
  const auto wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(range_bytes, encoding_sample_size));
  std::size_t got = 0;
  if (seek_stream(dump.stream, static_cast<std::uint32_t>(file_start)))
    got = read_stream(dump.stream, dump.buffers.sample, wanted);
  sampled_encoding = sample_encoding(dump.buffers.sample, got);
  if (got == wanted) return true;
  file_end = add32(file_start, static_cast<std::int32_t>(got) - 1);
  return false;
}

// Positions the stream at the first line of the range and dumps it to the
// last line. False when the range could not be read in full.
bool dump_range(RangeDump& dump, std::int32_t file_start, std::int32_t file_end) {
  dump.line_address = file_start & ~std::int32_t{15};
  dump.file_end = file_end;
  dump.carry = 0;
  if (!seek_stream(dump.stream, static_cast<std::uint32_t>(dump.line_address))) return false;
  std::size_t got = read_bytes(dump, dump.buffers.data, 16 + dump.look_ahead);
  if (((file_start ^ file_end) & ~std::int32_t{15}) == 0)
    return dump_within_one_line(dump, got, file_start & 15, file_end & 15);
  return dump_lines(dump, got, file_start, file_end);
}

}  // namespace

void dump_file(const char* file_path, std::int32_t file_start, std::int32_t file_end,
               std::int32_t last_address) {
  // Refusals lower the chunk by five lines at a time.
  RangeDump dump{};
  dump.look_ahead = static_cast<std::size_t>(look_ahead_bytes());
  dump.buffers = acquire_dump_buffers(5);
  OpenFailure failure = OpenFailure::cannot_open;
  dump.stream = open_binary(file_path, &failure);
  if (dump.stream == nullptr) {
    release_dump_buffers(dump.buffers);
    // A file that could not be opened for want of memory is there all the
    // same: the run ends as it does when the buffers are refused.
    if (failure == OpenFailure::no_memory) fail_with(msg_no_memory, exit_no_memory);
    fail_with_path(msg_cannot_open, file_path, exit_cannot_open);
  }
  print_file_header(file_path, file_start, file_end, last_address);
  choose_stream_buffer(dump.stream);

  // The range is read again for the dump, from its first line, after the
  // sample; a sample that came back short ends what is shown.
  bool complete = true;
  std::int32_t shown_end = file_end;
  if (opt_encoding == Encoding::automatic) complete = sample_range(dump, file_start, shown_end);
  if (shown_end >= file_start) complete = dump_range(dump, file_start, shown_end) && complete;
  // Once the header is out the dump always closes with its separator, also
  // when the file could not be read to the end of the range.
  print_separator();
  release_dump_buffers(dump.buffers);
  close_stream(dump.stream);
  if (!complete) fail_with_path(msg_cannot_read, file_path, exit_cannot_open);
}
