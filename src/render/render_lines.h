#pragma once

#include <cstdint>

#include "builds/builds.h"
#include "settings.h"

// Renders `count` (>= 1) whole lines from `data` (16 bytes each, followed by
// look_ahead_bytes() look-ahead bytes) into `output`, with the column header
// block before every line at a multiple of 100h under /H, and writes them to
// standard output with one write. Returns the carry of the last line: how
// many bytes of the line after the chunk it has shown.
int render_lines(char* output, std::int32_t address, const unsigned char* data, int carry,
                 unsigned count);

// The plain renderer that `build` uses for the dump's encoding.
RenderLinesFunction plain_renderer(const RenderBuild& build);

// The bytes behind a chunk (or a line) that the drivers hold for the
// renderers: the first bytes of the line after it, as many as its last
// character may take in the encoding set (under auto, the most of any).
inline int look_ahead_bytes() {
  return look_ahead_bytes(opt_encoding);
}
