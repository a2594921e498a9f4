// What every dump text must satisfy, checked by the fuzz targets. A broken
// rule aborts with a note on standard error, which libFuzzer reports as a
// crash and keeps the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dump_reader.h"
#include "expected_dump.h"

[[noreturn]] inline void fuzz_failure(const char* rule, std::string_view context) {
  std::fprintf(stderr, "broken rule: %s\n", rule);
  std::fprintf(stderr, "context (%zu bytes):", context.size());
  for (std::size_t i = 0; i < context.size() && i < 400; ++i)
    std::fprintf(stderr, " %02X", static_cast<unsigned char>(context[i]));
  std::fprintf(stderr, "\n");
  std::abort();
}

#define FUZZ_CHECK(condition, context)                   \
  do {                                                   \
    if (!(condition)) fuzz_failure(#condition, context); \
  } while (0)

inline constexpr std::string_view header_line = expected::header_text;
inline constexpr std::string_view separator_line = expected::separator_text;

using dump_reader::HexArea;

// The layout of one dump line, CR LF included: 60 bytes of address and hex
// area, then the character column (`column_limit` positions at most), then a
// space, CR and LF; 88 bytes at most; no byte below 20h but the closing CR
// LF, and none in the column that no rule can show (7Fh, FDh to FFh).
inline HexArea check_dump_line(std::string_view line, std::size_t column_limit) {
  FUZZ_CHECK(line.size() >= 60 + 1 + 3, line);
  FUZZ_CHECK(line.size() <= 88, line);
  FUZZ_CHECK(line.size() - 63 <= column_limit, line);
  FUZZ_CHECK(line.substr(line.size() - 3) == " \r\n", line);
  for (std::size_t i = 0; i + 2 < line.size(); ++i)
    FUZZ_CHECK(static_cast<unsigned char>(line[i]) >= 0x20, line);
  for (std::size_t i = 60; i + 3 < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    FUZZ_CHECK(c != 0x7F && c < 0xFD, line);
  }
  HexArea area;
  FUZZ_CHECK(dump_reader::is_dump_line(line) && dump_reader::read_hex_area(line, area), line);
  for (int k = 0; k < 16; ++k) {
    const char after = line[12 + 3 * k];
    FUZZ_CHECK(after == ' ' || (k == 7 && after == '-'), line);
  }
  // The "-" after slot 7 stands whenever byte 7 or byte 8 is shown.
  const bool dash_due = (area.shown_mask & 0x180u) != 0;
  FUZZ_CHECK((line[33] == '-') == dash_due, line);
  FUZZ_CHECK(line.substr(58, 2) == "  ", line);
  return area;
}

// The next CR LF-terminated line of `text` from `at`, or an empty view.
inline std::string_view next_line(std::string_view text, std::size_t& at) {
  std::size_t end = text.find("\r\n", at);
  if (end == std::string_view::npos) return {};
  std::string_view line = text.substr(at, end + 2 - at);
  at = end + 2;
  return line;
}

// Consumes a column header block at `at` if one stands there.
inline bool take_column_header(std::string_view text, std::size_t& at) {
  if (text.substr(at, header_line.size()) != header_line) return false;
  if (text.substr(at + header_line.size(), separator_line.size()) != separator_line) return false;
  at += header_line.size() + separator_line.size();
  return true;
}
