#include "linux_console_utf8.h"

#include <locale.h>

#include <cstring>

#include "console_cells.h"
#include "linux_console_width.h"

namespace {

// The longest UTF-8 form of one item: a character of three bytes (the
// table holds the Basic Multilingual Plane) and the space that widens it to
// two cells.
constexpr std::size_t longest_item = 4;

std::size_t put_utf8(char* out, char32_t c) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | c >> 12);
  out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

// The item's text: its character, the space of a narrow pair, or dots.
std::size_t put_item(char* out, const ConsoleItem& item) {
  if (item.dots) {
    std::memset(out, '.', item.consumed);
    return item.consumed;
  }
  std::size_t length = put_utf8(out, item.character);
  if (item.space_after) out[length++] = ' ';
  return length;
}

}  // namespace

bool open_utf8_converter(Utf8Converter* converter, const char* locale_name) {
  converter->locale = open_width_locale(locale_name);
  return converter->locale != nullptr;
}

void close_utf8_converter(Utf8Converter* converter) {
  close_width_locale(converter->locale);
  converter->locale = nullptr;
}

std::size_t convert_cp932_to_utf8(const Utf8Converter* converter, const char* data,
                                  std::size_t size, char* out, std::size_t capacity,
                                  std::size_t* consumed) {
  // The cell widths are the UTF-8 locale's; the program's own locale stays
  // "C", so nothing else it does changes with the environment.
  locale_t saved = uselocale(static_cast<locale_t>(converter->locale));
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  const auto by_locale = [](char32_t character, unsigned) { return cells_of(character); };
  std::size_t done = 0;
  std::size_t written = 0;
  while (done < size) {
    const ConsoleItem item = console_item(bytes + done, size - done, by_locale);
    char text[longest_item];
    const std::size_t length = put_item(text, item);
    if (length > capacity - written) break;
    std::memcpy(out + written, text, length);
    written += length;
    done += item.consumed;
  }
  uselocale(saved);
  *consumed = done;
  return written;
}
