// Byte strings for the tests: expected texts are typed in UTF-8 and turned
// into the CP932 bytes the program writes, and byte values are listed as
// numbers.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// UTF-8 text (as the tests are written) to the CP932 bytes the program
// writes. Converted by the host's own converter, independently of the
// build's conversion of the program's texts.
std::string sjis(std::string_view utf8);

// Bytes from a list of byte values: bytes({0x41, 0x88, 0x9F}).
std::string bytes(std::initializer_list<int> values);

// Bytes of every value in no order, which differ from line to line over
// megabytes (a byte shown under the wrong address would not match); the
// same on every run.
std::string varied_bytes(std::size_t size);
