// The table of what a UTF-8 character of two or three bytes shows, in a
// file of its own so that the compiler builds it once.
#include "encoded_characters.h"

constexpr CharacterTexts character_texts;
