/*
 * Turns CP932 text into UTF-16 one item at a time, each step starting where the item before ended.
 */
#include "console_cells.h"

std::size_t convert_cp932_to_utf16(const char* data, std::size_t size, char16_t* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  const auto recorded = [](char32_t, unsigned cells) { return static_cast<int>(cells); };
  std::size_t written = 0;
  // An empty block never reaches console_item, which reads its first byte unconditionally.
  for (std::size_t done = 0; done < size;) {
    const ConsoleItem item = console_item(bytes + done, size - done, recorded);
    if (item.dots) {
      for (std::size_t k = 0; k < item.consumed; ++k) out[written++] = u'.';
    } else {
      out[written++] = static_cast<char16_t>(item.character);
      // Only a pair sets this, so two bytes give at most two units.
      if (item.space_after) out[written++] = u' ';
    }
    done += item.consumed;
  }
  return written;
}
