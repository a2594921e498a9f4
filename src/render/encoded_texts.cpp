// The table of what a UTF-8 character of two or three bytes shows, filled
// where the first dump in UTF-8 asks for it; its user-defined area again
// where /G changes.
#include "encoded_characters.h"

CharacterTexts character_texts;

namespace {

bool character_texts_ready = false;
bool character_texts_no_gaiji = false;

[[gnu::always_inline]] inline void put_character_texts(unsigned from, unsigned to, bool no_gaiji) {
  for (unsigned code_point = from; code_point <= to; ++code_point) {
    const unsigned form = utf8_form(code_point, no_gaiji);
    std::uint32_t word = three_dots;
    if (form >= 0x100) {
      word = (form >> 8) | (form & 0xFF) << 8 | std::uint32_t{' '} << 16;
    } else if (form != 0) {
      word = form | std::uint32_t{' '} << 8 | std::uint32_t{' '} << 16;
    }
    character_texts.of[code_point] = word;
  }
}

}  // namespace

void prepare_character_texts(bool no_gaiji) {
  if (!character_texts_ready) {
    put_character_texts(0x80, 0xFFFF, false);
    character_texts_ready = true;
  }
  if (no_gaiji != character_texts_no_gaiji) {
    put_character_texts(utf8_user_defined_first, utf8_user_defined_last, no_gaiji);
    character_texts_no_gaiji = no_gaiji;
  }
}
