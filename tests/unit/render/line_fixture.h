// Helpers shared by the renderer tests: settings by name, a line's data with
// its look-ahead byte, and the pieces of a rendered dump line.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "text.h"
#include "render_line.h"
#include "render_lines.h"
#include "render_lines_reference.h"
#include "settings.h"

// The display settings a case runs under.
struct Options {
  bool jis = false;
  bool pc98 = false;
  bool no_gaiji = false;
  bool ascii_only = false;
  bool guides = false;
};

inline void apply(const Options& o) {
  opt_jis = o.jis;
  opt_pc98 = o.pc98;
  opt_no_gaiji = o.no_gaiji;
  opt_ascii_only = o.ascii_only;
  opt_guides = o.guides;
}

inline std::string describe(const Options& o) {
  std::string s;
  if (o.jis) s += "/J";
  if (o.pc98) s += "/N";
  if (o.no_gaiji) s += "/G";
  if (o.ascii_only) s += "/A";
  if (o.guides) s += "/H";
  return s.empty() ? "(none)" : s;
}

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
