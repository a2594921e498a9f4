// Internal to the Windows platform layer: paths travel through the program
// in UTF-8 and are converted here, at the edge, to UTF-16 for the system and
// a console, and to CP932 for a file or a pipe, where they sit among the
// program's CP932 texts.
#pragma once

#include <cstddef>

// UTF-16 to UTF-8. A surrogate without its partner, which a name may hold,
// takes the three-byte form of its own code, so that the way back gives the
// same name. `out` has room for three bytes a unit.
std::size_t utf8_of_utf16(const wchar_t* wide, std::size_t units, char* out);

// UTF-8 to UTF-16, as many whole characters as fit in `room` units; returns
// the units written and, in `*consumed`, the bytes of `text` they took. A
// byte that begins no sequence stands for U+FFFD.
std::size_t utf16_of_utf8(const char* text, std::size_t size, wchar_t* out, std::size_t room,
                          std::size_t* consumed);

// The path for the system's calls that to_wide_path() made, NUL-terminated.
extern wchar_t wide_path[];

// Converts `path` into wide_path; false when it is longer than any path the
// system takes.
bool to_wide_path(const char* path);

// Converts the UTF-8 path at `text` to CP932 at `out`, as many whole
// characters as fit in `room` bytes; returns the bytes written and, in
// `*consumed`, the bytes of `text` they took. A character that CP932 does
// not hold as itself becomes "?".
std::size_t cp932_of_path(const char* text, std::size_t size, char* out, std::size_t room,
                          std::size_t* consumed);
