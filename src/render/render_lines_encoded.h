// The scalar bulk renderer of EUC-JP and UTF-8 text: what render_lines()
// runs in these encodings under the reference cap (HEXORIUM_ISA=reference),
// the measure of the vector kernel's builds, which render them otherwise.
#pragma once

#include <cstdint>

// The same text, carry and single write as render_lines_reference() under
// the same settings, with the dump in EUC-JP or UTF-8.
int render_lines_encoded(char* output, std::int32_t address, const unsigned char* data, int carry,
                         unsigned count);
