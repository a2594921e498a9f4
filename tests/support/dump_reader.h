// Dump text read back: the address and the hex area of every dump line, so
// that a test compares the bytes a dump shows with the bytes it was given,
// whatever the character column holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text.h"

namespace dump_reader {

inline bool is_upper_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

inline unsigned upper_hex_value(char c) {
  return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10);
}

// Whether `line` begins as a dump line does: eight address digits, ": ",
// and room for the hex area. Header and separator lines do not.
inline bool is_dump_line(std::string_view line) {
  return line.size() >= 60 && line[8] == ':' && line[9] == ' ' &&
         std::all_of(line.begin(), line.begin() + 8, is_upper_hex);
}

// What one dump line shows in its hex area: a mask of the slots that hold
// digits and their values.
struct HexArea {
  std::uint32_t address = 0;
  unsigned shown_mask = 0;
  unsigned char bytes[16] = {};
};

// The address and the hex slots of a dump line (is_dump_line); false when
// a slot holds neither two blanks nor two digits.
inline bool read_hex_area(std::string_view line, HexArea& area) {
  area = {};
  for (int i = 0; i < 8; ++i) area.address = area.address * 16 + upper_hex_value(line[i]);
  for (int k = 0; k < 16; ++k) {
    const char high = line[10 + 3 * k], low = line[11 + 3 * k];
    if (high == ' ' && low == ' ') continue;
    if (!is_upper_hex(high) || !is_upper_hex(low)) return false;
    area.shown_mask |= 1u << k;
    area.bytes[k] = static_cast<unsigned char>(upper_hex_value(high) * 16 + upper_hex_value(low));
  }
  return true;
}

// One dump: the file it names ("" for standard input) and the bytes its
// lines show, by address, in the order shown.
struct ShownDump {
  std::string path;
  std::vector<std::pair<std::uint32_t, unsigned char>> bytes;
};

// Addresses and hex slots of every dump line of `out`, dump by dump, with a
// note in `trouble` for every line that cannot be read. A dump of a file
// begins with its file-name line; with `stdin_first` the text before the
// first one is the dump of standard input.
inline std::vector<ShownDump> read_dumps(std::string_view out, std::string& trouble,
                                         bool stdin_first) {
  const std::string name_label = sjis("ファイル名       : ");
  std::vector<ShownDump> dumps;
  if (stdin_first) dumps.push_back({"", {}});
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find("\r\n", at);
    if (end == std::string_view::npos) {
      trouble += "text after the last CR LF; ";
      break;
    }
    const std::string_view line = out.substr(at, end - at);
    at = end + 2;
    if (line.substr(0, name_label.size()) == name_label) {
      dumps.push_back({std::string(line.substr(name_label.size())), {}});
      continue;
    }
    if (!is_dump_line(line)) continue;  // a header or separator line
    if (dumps.empty()) {
      trouble += "dump line before any file-name line; ";
      continue;
    }
    HexArea area;
    if (!read_hex_area(line, area)) {
      trouble += "bad hex slot in " + std::string(line) + "; ";
      continue;
    }
    for (int k = 0; k < 16; ++k) {
      if (area.shown_mask & (1u << k))
        dumps.back().bytes.emplace_back(area.address + static_cast<std::uint32_t>(k),
                                        area.bytes[k]);
    }
  }
  return dumps;
}

}  // namespace dump_reader
