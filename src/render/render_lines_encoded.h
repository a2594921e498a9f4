// The bulk renderer of EUC-JP and UTF-8 text. The vector builds know
// Shift-JIS only, so render_lines() comes here in the other encodings.
#pragma once

#include <cstdint>

// The same text, carry and single write as render_lines_reference() under
// the same settings, with the dump in EUC-JP or UTF-8.
int render_lines_encoded(char* output, std::int32_t address, const unsigned char* data, int carry,
                         unsigned count);
