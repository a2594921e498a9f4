// The table of what a 3-byte UTF-8 character shows, in a file of its own
// so that the compiler builds it once.
#include "encoded_characters.h"

constexpr ThreeByteTexts three_byte_texts;
