// The command-line options: their syntax, their values and their checks.
#pragma once

#include <cstdint>

// An argument that begins with "-" is an option, and so is one that begins
// with "/", unless absolute paths on this host begin with "/" and the
// argument holds a second "/" after its first character: that one is an
// absolute path. Every other argument is a file-name pattern. The /D scan,
// the options and the hand-over of the file arguments all ask this.
bool is_option(const char* argument);

// Reads an address or a size from the beginning of `text`; reading stops at
// the first character that cannot belong to the number.
//   Hexadecimal unless /D was given, and always when the text begins with
//   "0x" or "0X": white space (blank, 09h to 0Dh), a sign, an optional "0x",
//   digits; a magnitude above 7FFFFFFFh saturates there.
//   Decimal under /D: blanks and tabs, a sign, digits, taken modulo 2^32
//   and read as signed (4294967295 is -1).
// No digit at all gives 0.
std::int32_t parse_address(const char* text);

// Reads every option of the `count` arguments into the settings and checks
// the range they make. Returns 0 when the run goes on; otherwise the exit
// code, after its message (or the usage text) was written. --help and
// --version end the run themselves, once their text is out.
int read_options(int count, char** args);
