// The program's CP932 text as a console shows it, in UTF-16, one cell for
// every byte: the rules of the Linux terminal conversion (console_utf8.h),
// taken from the table the build generates from that conversion, for a host
// whose C library has neither iconv nor wcwidth.
//
// Internal to the platform layer (and its tests).
#pragma once

#include <cstddef>

// Converts the `size` bytes of CP932 at `data` into UTF-16 at `out`, which
// must have room for `size` units (no item grows beyond one unit a byte),
// and returns the number of units written. The block holds whole items: a
// first byte of a pair at its end stands alone.
std::size_t convert_cp932_to_utf16(const char* data, std::size_t size, char16_t* out);
