// The common case of colour made fast: whole Shift-JIS lines without /N,
// where cell k of the column is byte k (and a seventeenth cell that of byte
// 15), a piece of lines at a time. One pass for every processor, and one for
// each instruction set with a byte shuffle.
#pragma once

#include <cstdint>
#include <cstring>

#include "builds/builds.h"
#include "colour_lines.h"

struct WholeLines {
  const char* plain;            // their plain text, column header blocks included (for the
                                // pass for every processor)
  const unsigned char* data;    // their bytes, and the look-ahead byte behind
  unsigned count;               // lines
  std::uint32_t address;        // of the first
  int carry;                    // into the first; out of the last when done
  unsigned char carried_class;  // of the character carried in; out, when done
  bool guides;                  // /H: a column header block before each line at 100h
  bool hide_gaiji;              // /G: gaiji characters show ".."
};

// Each colours `lines` into `out` and returns the end of the text; up to 16
// bytes behind it may be written. The pass for every processor colours the
// plain lines; the passes of SSE2, SSSE3, AVX2 and AVX-512 draw the coloured lines
// themselves, for Shift-JIS pairs only, hidden or not (no /J, no /A). Each
// build's row in the table of builds names its own.
char* colour_whole_lines(char* out, WholeLines& lines);
inline bool colours_plain_lines(ColourLinesFunction pass) {
  return pass == colour_whole_lines;
}
namespace sse2_colour {
char* colour_whole_lines(char* out, WholeLines& lines);
}
namespace ssse3_colour {
char* colour_whole_lines(char* out, WholeLines& lines);
}
namespace avx2_colour {
char* colour_whole_lines(char* out, WholeLines& lines);
}
namespace avx512_colour {
char* colour_whole_lines(char* out, WholeLines& lines);
}

// The 8-byte forms of the sequences, stored whole and stepped over by their
// length or not at all, so that no branch depends on the colours.
struct Sequences {
  char of_class[6][8];
  constexpr Sequences() : of_class() {
    const char codes[6][3] = {"0", "90", "32", "35", "36", "33"};
    for (int c = 0; c < 6; ++c) {
      const char text[8] = {'\x1b', '[', codes[c][0], codes[c][1] ? codes[c][1] : 'm', 'm'};
      for (int i = 0; i < 8; ++i) of_class[c][i] = text[i];
    }
  }
};
inline constexpr Sequences sequences;
inline constexpr unsigned sequence_length = 5;  // ESC [ n n m
inline constexpr unsigned reset_length = 4;     // ESC [ 0 m

// 1 when two colours differ, else 0, by arithmetic: as a comparison the
// compiler may make it a branch, which the colours of random bytes
// mispredict half the time.
constexpr unsigned differs(unsigned a, unsigned b) {
  return ((a ^ b) + 7) >> 3;  // classes are below 8
}

// The end of every whole line: the closing space, the reset, CR LF.
inline constexpr char coloured_line_end[8] = {' ', '\x1b', '[', '0', 'm', '\r', '\n', 0};
inline constexpr unsigned coloured_line_end_length = 7;
// The dash between bytes 7 and 8, the colour reset before it.
inline constexpr char coloured_dash[8] = {'\x1b', '[', '0', 'm', '-', 0, 0, 0};
inline constexpr unsigned coloured_dash_length = 5;

// A whole line from its parts, each sequence stored whole and stepped over
// by its length or not at all: the address and ": " (10 bytes at `head`),
// each byte's class and hex slot (`put_slot(k, at)` writes its two digits
// and a space at `at`, and may write one byte more), its 16 cells, and a
// seventeenth where the last character crosses the end. A whole line has a
// colour in effect at the dash and at its end. Up to 8 bytes behind the
// end may be written.
template <class PutSlot>
inline char* put_painted_line(char* out, const char* head, const unsigned char* classes,
                              PutSlot put_slot, const char* cells, char seventeenth, bool crossed) {
  std::memcpy(out, head, 10);
  out += 10;
  unsigned in_effect = colour_blank;
  // Unrolled, so that each slot's place is a constant.
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) {
    if (k == 8) in_effect = colour_blank;
    const unsigned colour = classes[k];
    std::memcpy(out, sequences.of_class[colour], 8);
    out += sequence_length * differs(colour, in_effect);
    in_effect = colour;
    put_slot(k, out);
    out += 3;
    if (k == 7) {
      std::memcpy(out - 1, coloured_dash, 8);
      out += coloured_dash_length - 1;
    }
  }
  *out++ = ' ';
  *out++ = ' ';
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) {
    const unsigned colour = classes[k];
    std::memcpy(out, sequences.of_class[colour], 8);
    out += sequence_length * differs(colour, in_effect);
    in_effect = colour;
    *out++ = cells[k];
  }
  *out = seventeenth;
  out += crossed ? 1 : 0;
  std::memcpy(out, coloured_line_end, 8);
  return out + coloured_line_end_length;
}
