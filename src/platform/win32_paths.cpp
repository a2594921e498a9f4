/*
 * Converts names between UTF-16, UTF-8 and CP932, leaving only the step to CP932 to the system.
 * next_code() decodes one sequence for utf16_of_utf8(), on which to_wide_path() and
 * cp932_of_path() both build. The converters from UTF-8 stop at a whole character when room runs
 * out and tell how far they came, so a caller can go on from there. to_wide_path() fills one
 * shared buffer, so each call overwrites the path before it.
 */
#include "win32_paths.h"

#include <windows.h>

#include <cstring>

namespace {

// The code of the UTF-8 sequence at `text` (of `size` bytes), and its length
// in `*length`; a byte that begins no sequence stands for U+FFFD.
unsigned next_code(const unsigned char* text, std::size_t size, std::size_t* length) {
  unsigned lead = text[0];
  // 80h to BFh only continue a sequence, C0h and C1h would begin overlong forms, and F5h and up
  // would pass U+10FFFF: all get 0.
  std::size_t need = lead < 0x80   ? 1
                     : lead < 0xC2 ? 0
                     : lead < 0xE0 ? 2
                     : lead < 0xF0 ? 3
                     : lead < 0xF5 ? 4
                                   : 0;
  *length = 1;
  if (need == 0 || need > size) return need == 1 ? lead : 0xFFFD;
  if (need == 1) return lead;
  // The mask keeps the lead's payload bits. For E3h 81h 82h, need is 3 and the mask 0Fh: 3, then
  // C1h, then 3042h.
  unsigned code = lead & (0x7F >> need);
  for (std::size_t i = 1; i < need; ++i) {
    // The length is still 1 here, so the bytes after the lead are decoded again on their own.
    if ((text[i] & 0xC0) != 0x80) return 0xFFFD;
    code = code << 6 | (text[i] & 0x3F);
  }
  *length = need;
  // Surrogate codes pass unchanged: EDh A0h 80h gives D800h, which lets a lone surrogate come back
  // from utf8_of_utf16().
  return code;
}

// The CP932 form of one character (one or two units), without best-fit
// mapping: a character that CP932 does not hold as itself becomes "?", one
// for the character, whatever the code page's own substitutes would be.
std::size_t cp932_of_character(const wchar_t* character, int units, char* out) {
  BOOL substituted = FALSE;
  int length =
      WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, character, units, out, 2, "?", &substituted);
  if (length <= 0 || substituted) {
    out[0] = '?';
    return 1;
  }
  return static_cast<std::size_t>(length);
}

bool is_high_surrogate(wchar_t unit) {
  return unit >= 0xD800 && unit < 0xDC00;
}

bool is_low_surrogate(wchar_t unit) {
  return unit >= 0xDC00 && unit < 0xE000;
}

}  // namespace

std::size_t utf8_of_utf16(const wchar_t* wide, std::size_t units, char* out) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < units; ++i) {
    unsigned code = wide[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < units && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] < 0xE000) {
      // D83Dh DE00h gives 10000h + F400h + 200h = 1F600h; the ++i takes the low half. Its four
      // bytes stay below the six allowed for two units.
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[++i] - 0xDC00);
    }
    if (code < 0x80) {
      out[length++] = static_cast<char>(code);
    } else if (code < 0x800) {
      out[length++] = static_cast<char>(0xC0 | code >> 6);
      out[length++] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out[length++] = static_cast<char>(0xE0 | code >> 12);
      out[length++] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out[length++] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out[length++] = static_cast<char>(0xF0 | code >> 18);
      out[length++] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out[length++] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out[length++] = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return length;
}

std::size_t utf16_of_utf8(const char* text, std::size_t size, wchar_t* out, std::size_t room,
                          std::size_t* consumed) {
  auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::size_t done = 0;
  std::size_t units = 0;
  while (done < size) {
    std::size_t length = 0;
    unsigned code = next_code(bytes + done, size - done, &length);
    std::size_t need = code >= 0x10000 ? 2 : 1;
    // Checked before anything is written, so a pair is never split and the consumed count excludes
    // this character.
    if (units + need > room) break;
    if (need == 2) {
      out[units++] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      out[units++] = static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out[units++] = static_cast<wchar_t>(code);
    }
    done += length;
  }
  *consumed = done;
  return units;
}

constexpr std::size_t wide_path_room = 32768;
wchar_t wide_path[wide_path_room];

bool to_wide_path(const char* path) {
  std::size_t size = std::strlen(path);
  std::size_t consumed = 0;
  std::size_t units = utf16_of_utf8(path, size, wide_path, wide_path_room - 1, &consumed);
  // Bytes left over mean the path did not fit; wide_path then holds an unterminated piece and must
  // not be used.
  if (consumed != size) return false;
  wide_path[units] = L'\0';
  return true;
}

std::size_t cp932_of_path(const char* text, std::size_t size, char* out, std::size_t room,
                          std::size_t* consumed) {
  std::size_t done = 0;
  std::size_t written = 0;
  // Two bytes are the most that cp932_of_character() writes.
  while (done < size && written + 2 <= room) {
    wchar_t character[2];
    std::size_t length = 0;
    std::size_t units = utf16_of_utf8(text + done, size - done, character, 2, &length);
    // One character at a time: the second unit is kept only as the low half
    // of a pair.
    if (units == 2 && !(is_high_surrogate(character[0]) && is_low_surrogate(character[1]))) {
      // Two units may be two characters: "AB" gives two, and the second call, with room for one,
      // takes only "A" and sets length to 1.
      units = utf16_of_utf8(text + done, size - done, character, 1, &length);
    }
    if (units == 0) break;
    written += cp932_of_character(character, static_cast<int>(units), out + written);
    done += length;
  }
  *consumed = done;
  return written;
}
