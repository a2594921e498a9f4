// The plain bulk renderer: the same text, carry and single write as
// render_lines(), built without its shortcuts. The fast renderer is checked
// against it byte for byte, and so is every build of it.
#pragma once

#include <cstdint>

int render_lines_reference(char* output, std::int32_t address, const unsigned char* data, int carry,
                           unsigned count);
