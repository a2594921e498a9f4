// The two buffers through which both dump drivers read and render: an output
// buffer for the text of one chunk and a data buffer for the chunk's lines
// followed by the look-ahead bytes, the first bytes of the next line (one,
// or as many as the longest EUC-JP or UTF-8 character takes behind a line).
// Under --encoding=auto a third block holds the sample of the dump's bytes
// that chooses its encoding.
#pragma once

#include <cstddef>

#include "colour_lines.h"

struct DumpBuffers {
  char* output;           // rendered text of one chunk, guide lines included
  unsigned char* data;    // chunk_lines whole lines, then look_ahead_bytes()
  int chunk_lines;        // lines per chunk, fixed once both buffers are held
  unsigned char* sample;  // under auto: encoding_sample_size bytes; else nullptr
};

// A NUL-terminated dump line of the single-line renderer: 88 bytes at most,
// 261 in colour, which writes up to 16 bytes behind its end on the way.
inline constexpr std::size_t line_buffer_size = coloured_line_length + 1 + 16;

// Bytes of output buffer reserved per line: 80, 88 under /N, 96 under /H,
// 104 under both; in EUC-JP and UTF-8 82, and 98 under /H; under auto the
// larger of the two. In colour 261, and 277 under /H.
unsigned line_reserve();

// Lines per chunk before any refusal: one chunk of text within one write of
// at most FFFFh bytes.
int starting_chunk_lines();

// What the drivers ask for at a given chunk size.
std::size_t output_buffer_size(int chunk_lines);
std::size_t data_buffer_size(int chunk_lines);

// Requests both buffers; after each refusal chunk_lines falls by `step` and
// both are asked for anew. Then, under auto, the sample block, which has no
// smaller size. Ends the process with exit code 3 when the count reaches 0
// or the sample block is refused, holding nothing.
DumpBuffers acquire_dump_buffers(int step);

// The sample block, the data buffer, then the output buffer.
void release_dump_buffers(const DumpBuffers& buffers);
