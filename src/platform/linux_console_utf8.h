// The program's CP932 text made readable on a UTF-8 terminal.
//
// Internal to the Linux platform layer (and its tests): the rest of the
// program writes CP932 and never knows whether it was converted.
//
// Every byte of the program's CP932 text takes one cell on the terminal, as
// on the console the program was written for: a 2-byte character two cells,
// a half-width katakana one. A 2-byte code without a character of its own in
// Unicode shows as "..", and a 2-byte character that the terminal draws one
// cell wide is followed by a space, so the columns of a dump stay aligned.
#pragma once

#include <cstddef>

// Most bytes of UTF-8 that one byte of CP932 can become: a half-width
// katakana byte becomes three.
inline constexpr std::size_t utf8_growth = 3;

// The characters are those of the committed table of console_cells.h, so
// the conversion needs no iconv; the cells are the user's locale's.
struct Utf8Converter {
  void* locale = nullptr;  // the UTF-8 locale that tells the cell widths
};

// Prepares a conversion for the locale named `locale_name` ("" for the one
// the environment names, as setlocale would take it). A locale that cannot
// be loaded counts as UTF-8 when its name's codeset part says so (".UTF-8",
// ".utf8", in any case). Returns false, and leaves nothing open, when that
// locale's character set is not UTF-8.
bool open_utf8_converter(Utf8Converter* converter, const char* locale_name);

void close_utf8_converter(Utf8Converter* converter);

// Converts the whole items at the head of `data` (`size` bytes of CP932)
// into UTF-8 at `out`, as many as fit in `capacity` bytes, and returns the
// number of bytes written; `*consumed` receives the number of bytes of
// `data` converted. With a capacity of utf8_growth * size everything fits.
std::size_t convert_cp932_to_utf8(const Utf8Converter* converter, const char* data,
                                  std::size_t size, char* out, std::size_t capacity,
                                  std::size_t* consumed);
