#pragma once

#include <cstdint>

// Renders one dump line, or the part of it from byte `first` to byte `last`,
// into `line` (at least 89 bytes) as NUL-terminated text. Returns the carry
// for the following line.
int render_line(char* line, std::int32_t address, const unsigned char* data, int carry, int first,
                int last, int more_follows);
