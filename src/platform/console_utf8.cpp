#include "console_utf8.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <wchar.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "shift_jis_bytes.h"

namespace {

// The longest UTF-8 form of one item: a character of four bytes and the
// space that widens it to two cells.
constexpr std::size_t longest_item = 5;

bool is_halfwidth_katakana(unsigned char c) {
  return c >= 0xA1 && c <= 0xDF;
}

iconv_t descriptor(const Utf8Converter* converter) {
  return static_cast<iconv_t>(converter->to_utf8);
}

// The UTF-8 form of the `size` CP932 bytes at `item`, at most 4 bytes at
// `out`; 0 when the C library knows no character for them.
std::size_t character_to_utf8(iconv_t to_utf8, const char* item, std::size_t size, char* out) {
  char* in = const_cast<char*>(item);
  std::size_t in_left = size;
  char* next = out;
  std::size_t out_left = 4;
  if (iconv(to_utf8, &in, &in_left, &next, &out_left) == static_cast<std::size_t>(-1) ||
      in_left != 0) {
    iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);  // forget the failed attempt
    return 0;
  }
  return static_cast<std::size_t>(next - out);
}

bool is_private_use(wchar_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
}

// Cells the terminal gives the one character that `utf8` holds; 0 when it
// holds no single character of a known width. A private-use character is
// drawn as whatever glyph the terminal's font happens to have, of a width
// nobody can tell, so it counts as unknown.
int cells_of(const char* utf8, std::size_t size) {
  mbstate_t state{};
  wchar_t character;
  if (mbrtowc(&character, utf8, size, &state) != size) return 0;
  if (is_private_use(character)) return 0;
  int cells = wcwidth(character);
  return cells == 1 || cells == 2 ? cells : 0;
}

// A 2-byte item always fills two cells: a narrow character gets a space
// behind it, and a code without a character shows as "..".
std::size_t convert_double(iconv_t to_utf8, const char* item, char* out) {
  std::size_t length = character_to_utf8(to_utf8, item, 2, out);
  int cells = length == 0 ? 0 : cells_of(out, length);
  if (cells == 2) return length;
  if (cells == 1) {
    out[length] = ' ';
    return length + 1;
  }
  out[0] = '.';
  out[1] = '.';
  return 2;
}

// A single byte always fills one cell.
std::size_t convert_single(iconv_t to_utf8, const char* item, char* out) {
  auto c = static_cast<unsigned char>(*item);
  if (c < 0x80) {
    out[0] = *item;
    return 1;
  }
  if (is_halfwidth_katakana(c)) {
    std::size_t length = character_to_utf8(to_utf8, item, 1, out);
    if (length != 0 && cells_of(out, length) == 1) return length;
  }
  out[0] = '.';
  return 1;
}

// The locale name the environment gives, in the order setlocale() reads it;
// "" when none is set (the C locale).
const char* environment_locale_name() {
  static const char* const variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* variable : variables) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "";
}

// Whether the codeset part of a locale name (after its ".", up to an "@"
// modifier) is UTF-8, in either of the spellings in use and in any case.
bool names_utf8_codeset(const char* name) {
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return false;
  const char* codeset = dot + 1;
  std::size_t length = std::strcspn(codeset, "@");
  return (length == 5 && strncasecmp(codeset, "UTF-8", 5) == 0) ||
         (length == 4 && strncasecmp(codeset, "utf8", 4) == 0);
}

// The locale that tells the cell widths, when the terminal's is UTF-8;
// nullptr when it is not. A locale named but not installed (a container
// with LANG=ja_JP.UTF-8 and no locales generated) is judged by its name,
// and the C library's own UTF-8 locale stands in for it.
locale_t open_utf8_locale(const char* locale_name) {
  locale_t locale = newlocale(LC_CTYPE_MASK, locale_name, static_cast<locale_t>(0));
  if (locale != static_cast<locale_t>(0)) {
    if (std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0) return locale;
    freelocale(locale);
    return static_cast<locale_t>(0);
  }
  const char* name = locale_name[0] != '\0' ? locale_name : environment_locale_name();
  if (!names_utf8_codeset(name)) return static_cast<locale_t>(0);
  return newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
}

}  // namespace

bool open_utf8_converter(Utf8Converter* converter, const char* locale_name) {
  locale_t locale = open_utf8_locale(locale_name);
  if (locale == static_cast<locale_t>(0)) return false;
  iconv_t to_utf8 = iconv_open("UTF-8", "CP932");
  if (to_utf8 == reinterpret_cast<iconv_t>(-1)) {
    freelocale(locale);
    return false;
  }
  converter->to_utf8 = to_utf8;
  converter->locale = locale;
  return true;
}

void close_utf8_converter(Utf8Converter* converter) {
  if (converter->to_utf8 != nullptr) iconv_close(descriptor(converter));
  if (converter->locale != nullptr) freelocale(static_cast<locale_t>(converter->locale));
  converter->to_utf8 = nullptr;
  converter->locale = nullptr;
}

std::size_t convert_cp932_to_utf8(const Utf8Converter* converter, const char* data,
                                  std::size_t size, char* out, std::size_t capacity,
                                  std::size_t* consumed) {
  // The cell widths are the UTF-8 locale's; the program's own locale stays
  // "C", so nothing else it does changes with the environment.
  locale_t saved = uselocale(static_cast<locale_t>(converter->locale));
  iconv_t to_utf8 = descriptor(converter);
  std::size_t done = 0;
  std::size_t written = 0;
  while (done < size) {
    char item[longest_item];
    // Parsing from the start of the block keeps lead and trail bytes paired:
    // every block holds whole items. A lead byte without a trail byte after
    // it stands alone, so a line end is never taken into a character.
    bool pair = is_lead_byte(static_cast<unsigned char>(data[done])) && done + 1 < size &&
                is_trail_byte(static_cast<unsigned char>(data[done + 1]));
    std::size_t length = pair ? convert_double(to_utf8, data + done, item)
                              : convert_single(to_utf8, data + done, item);
    if (length > capacity - written) break;
    std::memcpy(out + written, item, length);
    written += length;
    done += pair ? 2 : 1;
  }
  uselocale(saved);
  *consumed = done;
  return written;
}
