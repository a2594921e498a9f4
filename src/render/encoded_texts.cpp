// The table of what a UTF-8 character of two or three bytes shows, filled
// once, where the first dump in UTF-8 asks for it.
#include "encoded_characters.h"

CharacterTexts character_texts;

namespace {

bool character_texts_ready = false;

}  // namespace

void prepare_character_texts() {
  if (character_texts_ready) return;
  for (unsigned code_point = 0x80; code_point < 0x10000; ++code_point) {
    const unsigned form = utf8_form(code_point, false);
    std::uint32_t word = three_dots;
    if (form >= 0x100) {
      word = (form >> 8) | (form & 0xFF) << 8 | std::uint32_t{' '} << 16;
    } else if (form != 0) {
      word = form | std::uint32_t{' '} << 8 | std::uint32_t{' '} << 16;
    }
    character_texts.of[code_point] = word;
  }
  character_texts_ready = true;
}
