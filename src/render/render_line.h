#pragma once

#include <cstdint>

// Renders one dump line, or the part of it from byte `first` to byte `last`,
// into `line` (at least 89 bytes; in colour coloured_line_length + 17, see
// colour_lines.h) as NUL-terminated text. Returns the carry
// for the following line: how many of its first bytes this line has shown
// (0 or 1 in Shift-JIS, up to 2 in EUC-JP and 3 in UTF-8). With
// `more_follows` the renderer may read look_ahead_bytes() behind `last`.
int render_line(char* line, std::int32_t address, const unsigned char* data, int carry, int first,
                int last, int more_follows);
