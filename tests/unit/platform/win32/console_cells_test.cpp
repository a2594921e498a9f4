// The console's characters: the cell table, made from the Linux terminal
// conversion, gives for every 2-byte code the character that this host's own
// code page 932 gives, so a console shows the same text on both hosts.
#include <windows.h>

#include <gtest/gtest.h>

#include "console_cells.h"

namespace {

TEST(ConsoleCellsWin32, CharactersOfCodePage932) {
  int differences = 0;
  int compared = 0;
  for (int first = 0x81; first <= 0xFC && differences < 20; ++first) {
    for (int second = 0x40; second <= 0xFC; ++second) {
      const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
      char16_t shown[2];
      std::size_t units = convert_cp932_to_utf16(pair, 2, shown);
      // One character, or one and the space that widens it; ".." and a
      // first byte standing alone hold no character of the pair.
      if (shown[0] == u'.' || (units == 2 && shown[1] != u' ')) continue;
      ++compared;
      wchar_t system = 0;
      if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, pair, 2, &system, 1) != 1 ||
          static_cast<char16_t>(system) != shown[0]) {
        ADD_FAILURE() << std::hex << first << " " << second << ": table "
                      << static_cast<unsigned>(shown[0]) << ", code page "
                      << static_cast<unsigned>(system);
        ++differences;
      }
    }
  }
  // JIS X 0208 alone holds some 6900 characters.
  EXPECT_GT(compared, 6000);
}

}  // namespace
