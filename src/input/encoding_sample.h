// --encoding=auto: the encoding that a dump's text is stored in, judged from
// a sample of the dump's own bytes by the well-formedness of their byte
// sequences alone. What a character then shows is the column's business.
#pragma once

#include <cstddef>

#include "settings.h"

// The most bytes that a dump samples: the size of its sample block.
inline constexpr std::size_t encoding_sample_size = 65536;

// Shift-JIS when no byte of the sample is 80h or above; otherwise UTF-8 when
// every such byte belongs to a well-formed UTF-8 sequence, EUC-JP when every
// one belongs to a well-formed EUC-JP sequence, and Shift-JIS when neither.
// The sample may begin and end inside a character (it is cut from a longer
// text): a sequence cut by its end counts when the bytes it has are right
// so far, and up to three leading bytes 80h-BFh (UTF-8) or two A1h-FEh
// (EUC-JP) may be the rest of a character that began before it.
Encoding sample_encoding(const unsigned char* sample, std::size_t count);
