// Helpers shared by the renderer tests: a line's data with its look-ahead
// byte, the pieces of a rendered dump line, and one call of a bulk renderer
// with the bounds of its output checked.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "builds/builds.h"
#include "display_options.h"
#include "fake_platform.h"
#include "render_line.h"
#include "render_lines.h"
#include "render_lines_reference.h"
#include "settings.h"
#include "text.h"

// Data for `lines` whole lines: `text` from byte 0 on, padded with spaces,
// then `look_ahead` as the byte after the last line. The vector has exactly
// that size, so the sanitizers catch any read beyond the look-ahead byte.
inline std::vector<unsigned char> line_data(const std::string& text, int look_ahead = 0x20,
                                            int lines = 1) {
  std::vector<unsigned char> data(16 * lines + 1, ' ');
  for (std::size_t i = 0; i < text.size() && i < 16u * lines; ++i) data[i] = text[i];
  data[16 * lines] = static_cast<unsigned char>(look_ahead);
  return data;
}

struct Rendered {
  std::string text;
  int carry;
};

// render_lines on the fake platform, with its single write checked.
inline Rendered bulk(const std::vector<unsigned char>& data, std::int32_t address, int carry = 0,
                     bool reference = false) {
  const unsigned count = static_cast<unsigned>(data.size() / 16);
  std::vector<char> output(88 * count + 160 * (count / 16 + 1), '\x7F');
  fake().stdout_raw.clear();
  fake().raw_writes.clear();
  int result = reference ? render_lines_reference(output.data(), address, data.data(), carry, count)
                         : render_lines(output.data(), address, data.data(), carry, count);
  EXPECT_EQ(fake().raw_writes.size(), 1u);
  return {fake().stdout_raw, result};
}

// render_line into a buffer of exactly 89 bytes.
inline Rendered single(const unsigned char* data, std::int32_t address, int carry, int first,
                       int last, int more_follows) {
  std::vector<char> line(89, '\x7F');
  int result = render_line(line.data(), address, data, carry, first, last, more_follows);
  std::string text(line.data());
  EXPECT_LT(text.size(), line.size());
  return {text, result};
}

// The character column of one rendered dump line: what stands between the
// 60 columns before it and the closing space, CR and LF.
inline std::string column_of(const std::string& line) {
  if (line.size() < 63 || line.compare(line.size() - 3, 3, " \r\n") != 0) {
    ADD_FAILURE() << "not a dump line: [" << line << "]";
    return {};
  }
  return line.substr(60, line.size() - 63);
}

inline std::string hex_of(const std::string& s) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A case's text as a test name: letters and digits, "_" for everything else.
inline std::string test_name(const char* text) {
  std::string name;
  for (const char* p = text; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

// Bytes that reach every rule: text of one kind or another, and the class
// edges where rules change.
inline unsigned char random_byte(std::mt19937& rng, int kind) {
  static const unsigned char edges[] = {0x00, 0x1F, 0x20, 0x21, 0x28, 0x29, 0x2B, 0x2C,
                                        0x3F, 0x40, 0x5F, 0x60, 0x7E, 0x7F, 0x80, 0x81,
                                        0x84, 0x85, 0x86, 0x87, 0x9E, 0x9F, 0xA0, 0xA1,
                                        0xDF, 0xE0, 0xEF, 0xF0, 0xFC, 0xFD, 0xFF};
  std::uniform_int_distribution<int> any(0, 255);
  switch (kind) {
    case 0:
      return static_cast<unsigned char>(any(rng));
    case 1:
      return static_cast<unsigned char>(0x20 + any(rng) % 0x5F);
    case 2:
      return edges[static_cast<std::size_t>(any(rng)) % sizeof edges];
    case 3:  // JIS rows that /N spaces, among others
      return static_cast<unsigned char>(any(rng) % 2 ? 0x29 + any(rng) % 4
                                                     : 0x21 + any(rng) % 0x5E);
    default:  // lead and trail bytes: long runs of possible pairs
      return static_cast<unsigned char>(any(rng) % 2 ? 0x81 + any(rng) % 0x1F
                                                     : 0x40 + any(rng) % 0x60);
  }
}

// `lines` random lines and the look-ahead byte: mostly one kind of byte a
// line, so that whole lines of text occur, now and then a mixture.
inline std::vector<unsigned char> random_lines(std::mt19937& rng, unsigned lines) {
  std::vector<unsigned char> data(16 * lines + 1);
  for (unsigned line = 0; line < lines; ++line) {
    const int kind = static_cast<int>(rng() % 6);
    for (int i = 0; i < 16; ++i)
      data[16 * line + i] = random_byte(rng, kind == 5 ? static_cast<int>(rng() % 5) : kind);
  }
  data[16 * lines] = random_byte(rng, static_cast<int>(rng() % 5));
  return data;
}

// The Shift-JIS settings: /J with /A is refused by the entry; every other
// combination runs.
inline std::vector<Options> all_option_combinations() {
  std::vector<Options> combinations;
  for (unsigned bits = 0; bits < 32; ++bits) {
    Options o{.jis = (bits & 1) != 0,
              .pc98 = (bits & 2) != 0,
              .no_gaiji = (bits & 4) != 0,
              .ascii_only = (bits & 8) != 0,
              .guides = (bits & 16) != 0};
    if (!(o.jis && o.ascii_only)) combinations.push_back(o);
  }
  return combinations;
}

// A chunk for a bulk renderer: 16 bytes a line, then the look-ahead bytes.
struct Chunk {
  std::vector<unsigned char> data;
  std::int32_t address;
  int carry;
};

struct Result {
  std::string text;
  int carry;
};

using BulkRenderer = int (*)(char* output, std::int32_t address, const unsigned char* data,
                             int carry, unsigned count);

// The text of one call, from an output buffer of `room` bytes followed by
// `guard` bytes that must stay untouched.
inline Result render_into(BulkRenderer render, const Chunk& chunk, std::size_t room,
                          std::size_t guard) {
  const auto count = static_cast<unsigned>(chunk.data.size() / 16);
  // Exactly the lines and the look-ahead bytes: the sanitizers see any read
  // beyond them.
  std::vector<unsigned char> data(chunk.data);
  std::vector<char> output(room + guard, '\x5A');
  fake().stdout_raw.clear();
  fake().raw_writes.clear();
  const int carry = render(output.data(), chunk.address, data.data(), chunk.carry, count);
  EXPECT_EQ(fake().raw_writes.size(), 1u);
  const std::size_t length = fake().stdout_raw.size();
  EXPECT_LE(length, room);
  EXPECT_EQ(std::memcmp(output.data(), fake().stdout_raw.data(), length < room ? length : room), 0);
  for (std::size_t i = length; i < output.size(); ++i) {
    if (output[i] != '\x5A') {
      ADD_FAILURE() << "byte " << i << " written behind the text of " << length;
      break;
    }
  }
  return {fake().stdout_raw, carry};
}

// EUC-JP or UTF-8: bytes where the rules of the encoding change, and runs
// of text.
inline unsigned char random_encoded_byte(std::mt19937& rng, Encoding encoding, int kind) {
  static const unsigned char utf8_edges[] = {
      0x00, 0x20, 0x41, 0x7E, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBD, 0xBF, 0xC0, 0xC1, 0xC2,
      0xCE, 0xDF, 0xE0, 0xE3, 0xED, 0xEE, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x81, 0x82, 0xA5, 0xB1};
  static const unsigned char euc_edges[] = {0x00, 0x20, 0x41, 0x7F, 0x8D, 0x8E, 0x8F, 0xA0,
                                            0xA1, 0xA2, 0xA4, 0xA9, 0xB0, 0xDF, 0xE0, 0xF4,
                                            0xF5, 0xFE, 0xFF, 0xB7, 0xC3, 0xAB};
  std::uniform_int_distribution<int> any(0, 255);
  const bool utf8 = encoding == Encoding::utf8;
  switch (kind) {
    case 0:
      return static_cast<unsigned char>(any(rng));
    case 1:
      return utf8 ? utf8_edges[static_cast<std::size_t>(any(rng)) % sizeof utf8_edges]
                  : euc_edges[static_cast<std::size_t>(any(rng)) % sizeof euc_edges];
    case 2:  // continuation bytes, or EUC-JP bytes, in long runs
      return static_cast<unsigned char>(utf8 ? 0x80 + any(rng) % 0x40 : 0xA1 + any(rng) % 0x5E);
    default:
      return static_cast<unsigned char>(0x20 + any(rng) % 0x5F);
  }
}

inline Chunk random_encoded_chunk(std::mt19937& rng, Encoding encoding, unsigned lines) {
  const auto behind = static_cast<unsigned>(look_ahead_bytes(encoding));
  Chunk chunk{std::vector<unsigned char>(16 * lines + behind), 0,
              static_cast<int>(rng() % (behind + 1))};
  for (unsigned line = 0; line < lines; ++line) {
    const int kind = static_cast<int>(rng() % 5);
    for (int i = 0; i < 16; ++i) {
      chunk.data[16 * line + i] =
          random_encoded_byte(rng, encoding, kind == 4 ? static_cast<int>(rng() % 4) : kind);
    }
  }
  for (unsigned i = 0; i < behind; ++i)
    chunk.data[16 * lines + i] = random_encoded_byte(rng, encoding, static_cast<int>(rng() % 3));
  static const std::uint32_t bases[] = {0, 0xF0, 0xFFF0, 0xFFFFFF00u};
  chunk.address = static_cast<std::int32_t>(bases[rng() % 4] - 16 * (rng() % 20));
  return chunk;
}

// The builds of the table after the reference, by their place in it.
inline std::vector<std::size_t> builds_but_the_reference() {
  std::vector<std::size_t> places;
  for (std::size_t v = 1; v < render_builds().size(); ++v) places.push_back(v);
  return places;
}
