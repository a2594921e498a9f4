#pragma once

#include <cstdint>

// Renders `count` (>= 1) whole lines from `data` (16 bytes each, followed by
// the look-ahead byte) into `output`, with the column header block before
// every line at a multiple of 100h under /H, and writes them to standard
// output with one write. Returns the carry of the last line.
int render_lines(char* output, std::int32_t address, const unsigned char* data, int carry,
                 unsigned count);
