// The option settings of a run: written by the entry while it reads the
// command line, read-only from the first dump on.
#pragma once

#include <cstdint>

// Range of every file dump; 0 means "not set": from the first byte, and
// through the last byte of each file.
extern std::int32_t start_address;
extern std::int32_t end_address;

extern int opt_decimal;     // /D: address values are decimal unless written with "0x"
extern int opt_pc98;        // /N: NEC PC-98 2-byte half-width characters get an extra space
extern int opt_guides;      // /H: column header before every line at a multiple of 100h
extern int opt_no_gaiji;    // /G: the gaiji area (lead bytes F0h to FCh) is hidden
extern int opt_ascii_only;  // /A: no 2-byte characters, only ASCII and half-width katakana
extern int opt_jis;         // /J: byte pairs are read as JIS X 0208 codes

// The text encoding that the character column reads (--encoding=NAME). The
// dump text is CP932 in every one: a Shift-JIS character shows its own
// bytes, an EUC-JP or UTF-8 character its CP932 form. `automatic`
// (--encoding=auto) lets each dump choose one of the three from its bytes.
enum class Encoding : unsigned char { shift_jis, euc_jp, utf8, automatic };
extern Encoding opt_encoding;

// Under --encoding=auto: the encoding that the dump under way chose from a
// sample of its bytes, set by its driver before its first line.
extern Encoding sampled_encoding;

// The encoding that the renderers read the dump under way in: the setting,
// or under auto what that dump chose. The setting itself stays auto.
inline Encoding dump_encoding() {
  return opt_encoding == Encoding::automatic ? sampled_encoding : opt_encoding;
}

// When dump lines are coloured (--color=WHEN): at a terminal that shows
// colour (auto), always, or never. Every specified output is the plain dump;
// colour is only ever asked for.
enum class ColourWhen : unsigned char { auto_detect, always, never };
extern ColourWhen opt_colour;

// Whether this run colours its dump lines: opt_colour settled once by the
// entry, from what standard output is. Read-only from the first dump on.
extern bool colour_dump;

// The bytes behind a line's sixteen that its last character may take: the
// longest character less one byte. Under auto the drivers take them before
// the dump has chosen, so as many as the longest of the three needs.
constexpr int look_ahead_bytes(Encoding encoding) {
  switch (encoding) {
    case Encoding::euc_jp:
      return 2;
    case Encoding::utf8:
    case Encoding::automatic:
      return 3;
    case Encoding::shift_jis:
      break;
  }
  return 1;
}

// Back to the state at program start; the tests run many command lines in
// one process.
void reset_settings();

// Addresses and sizes are 32-bit two's complement whatever the width of the
// host's long: sums wrap modulo 2^32 and compare as signed.
inline std::int32_t add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
