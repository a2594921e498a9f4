// Colour over dump lines: the hex pair and the column cells of each byte in
// the colour of what the column shows for it, laid over the plain text that
// the renderers draw. Removing the sequences gives the plain text back byte
// for byte, since every byte of it is copied as it stands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "builds/builds.h"

// What the column shows for a byte, first match wins: 00h; another control
// byte (01h to 1Fh, 7Fh); part of a character shown as one (a 2-byte or
// longer character, a half-width katakana); ASCII shown as itself; anything
// else (".", or hidden). A byte carried in from the line before has the
// class of its character.
enum ColourClass : unsigned char {
  colour_blank = 0,  // no byte here: the colour in effect goes on
  colour_zero,
  colour_control,
  colour_character,
  colour_ascii,
  colour_other,
};

// The longest coloured line, its line end included: a sequence before each
// of 16 hex pairs and 17 cells of the longest plain line (88 bytes), and two
// resets.
inline constexpr std::size_t coloured_line_length = 88 + 33 * 5 + 2 * 4;

// Rewrites the NUL-terminated plain line of the single-line renderer in
// `line` (room for coloured_line_length + 1 bytes and 16 behind) in colour;
// the arguments are the ones it was rendered from.
void colour_range_line(char* line, const unsigned char* data, int carry, int first, int last,
                       int more_follows);

// render_lines() in colour: `build` renders the Shift-JIS lines (the
// EUC-JP and UTF-8 renderer the others), which are coloured into `output`
// (room for coloured_line_length per line, a column header block per
// started 16, and 16 bytes behind) and written with one write.
int render_coloured_lines(const RenderBuild& build, char* output, std::int32_t address,
                          const unsigned char* data, int carry, unsigned count);
