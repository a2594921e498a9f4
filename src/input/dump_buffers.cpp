#include "dump_buffers.h"

#include <algorithm>

#include "dump_text.h"
#include "encoding_sample.h"
#include "exit_codes.h"
#include "message_out.h"
#include "messages.h"
#include "platform.h"
#include "render_lines.h"
#include "settings.h"

namespace {

// The longest dump line: in Shift-JIS 17 character columns and under /N up
// to 8 extra spaces behind PC-98 half-width characters; in EUC-JP and UTF-8
// (where /N changes nothing) 19 character columns. Under auto the dump may
// choose either.
unsigned longest_line() {
  if (colour_dump) return coloured_line_length;
  const unsigned shift_jis_line = opt_pc98 ? 88 : 80;
  const unsigned encoded_line = 82;
  switch (opt_encoding) {
    case Encoding::shift_jis:
      return shift_jis_line;
    case Encoding::automatic:
      return std::max(shift_jis_line, encoded_line);
    case Encoding::euc_jp:
    case Encoding::utf8:
      break;
  }
  return encoded_line;
}

// Text of the worst chunk of `lines` lines: every line at its longest and,
// under /H, a column header block before each started group of 16.
std::size_t worst_chunk_text(int lines) {
  std::size_t count = static_cast<std::size_t>(lines);
  std::size_t text = count * longest_line();
  if (opt_guides) text += (header_text_length + separator_text_length) * ((count + 15) / 16);
  return text;
}

void release_chunk_buffers(const DumpBuffers& buffers) {
  release_block(buffers.data);
  release_block(buffers.output);
}

// Under auto, the sample block follows the two buffers; it is needed whole,
// so a refusal ends the dump before anything of it is written.
DumpBuffers with_sample_block(DumpBuffers buffers) {
  if (opt_encoding != Encoding::automatic) return buffers;
  buffers.sample = static_cast<unsigned char*>(allocate_block(encoding_sample_size));
  if (buffers.sample == nullptr) {
    release_chunk_buffers(buffers);
    fail_with(msg_no_memory, exit_no_memory);
  }
  return buffers;
}

}  // namespace

// Each line at its longest, and under /H 16 bytes more for the column
// headers: in EUC-JP and UTF-8 82 bytes rather than the 88 of /N, so that
// a chunk holds as many lines as it can.
unsigned line_reserve() {
  if (colour_dump) return coloured_line_length + (opt_guides ? 16u : 0u);
  return longest_line() + (opt_guides ? 16u : 0u);
}

int starting_chunk_lines() {
  return static_cast<int>(65535u / line_reserve()) - 1;
}

// The 16 bytes per line that /H reserves cover one column header block per
// 16 lines only from 10 lines on (and not at 17 to 19); below that the
// request grows to the worst chunk, so the bulk renderer can never overrun
// it. At the starting sizes the reserve is the larger and is asked for as is.
std::size_t output_buffer_size(int chunk_lines) {
  std::size_t reserved = static_cast<std::size_t>(chunk_lines) * line_reserve();
  std::size_t worst = worst_chunk_text(chunk_lines);
  // Colour stores its sequences 8 and 16 bytes at a time, up to 16 behind
  // the text.
  const std::size_t behind = colour_dump ? 16 : 0;
  return (reserved > worst ? reserved : worst) + behind;
}

std::size_t data_buffer_size(int chunk_lines) {
  return static_cast<std::size_t>(chunk_lines) * 16 + static_cast<std::size_t>(look_ahead_bytes());
}

DumpBuffers acquire_dump_buffers(int step) {
  int chunk_lines = starting_chunk_lines();
  for (;;) {
    auto* output = static_cast<char*>(allocate_block(output_buffer_size(chunk_lines)));
    if (output != nullptr) {
      auto* data = static_cast<unsigned char*>(allocate_block(data_buffer_size(chunk_lines)));
      if (data != nullptr)
        return with_sample_block(DumpBuffers{output, data, chunk_lines, nullptr});
      release_block(output);
    }
    chunk_lines -= step;
    if (chunk_lines <= 0) fail_with(msg_no_memory, exit_no_memory);
  }
}

void release_dump_buffers(const DumpBuffers& buffers) {
  if (buffers.sample != nullptr) release_block(buffers.sample);
  release_chunk_buffers(buffers);
}
