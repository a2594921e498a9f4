// Writes console_cells_table.h: what the Linux terminal conversion shows for
// every item of CP932, so that a host without iconv and wcwidth (Windows)
// shows the same characters in the same cells.
//
// Built for and run on the build machine, over the Linux conversion itself:
// the table records that conversion's decisions (which pairs form one item,
// which characters are one cell wide, which codes have none), never a second
// copy of its rules. The widths are those of the C library's C.UTF-8 locale.
//   generate_console_cells OUTPUT
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console_utf8.h"

namespace {

// What the conversion made of one item.
struct Item {
  std::size_t consumed;  // bytes of CP932 it took: 1 or 2
  char utf8[8];
  std::size_t length;
};

// The terminal conversion of the `size` bytes at `data`, as many items as
// fit in `room` bytes.
std::size_t convert(const Utf8Converter* converter, const unsigned char* data, std::size_t size,
                    char* out, std::size_t room, std::size_t* consumed) {
  return convert_cp932_to_utf8(converter, reinterpret_cast<const char*>(data), size, out, room,
                               consumed);
}

// The first item of `data`. Two bytes form a pair when a room of exactly the
// first byte's own form does not take that byte alone: a pair takes both
// bytes or none.
bool first_item(const Utf8Converter* converter, const unsigned char* data, std::size_t size,
                Item* item) {
  std::size_t consumed = 0;
  item->length = convert(converter, data, 1, item->utf8, sizeof item->utf8, &consumed);
  item->consumed = 1;
  if (consumed != 1) return false;
  if (size == 1) return true;
  char limited[sizeof item->utf8];
  convert(converter, data, 2, limited, item->length, &consumed);
  if (consumed == 1) return true;
  item->consumed = 2;
  item->length = convert(converter, data, 2, item->utf8, sizeof item->utf8, &consumed);
  return consumed == 2;
}

// The one character of `utf8`, with the length of its sequence; 0 when it
// is no well-formed sequence of the Basic Multilingual Plane.
std::uint32_t decode(const char* utf8, std::size_t size, std::size_t* length) {
  auto lead = static_cast<unsigned char>(utf8[0]);
  std::size_t need = lead < 0x80 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (need == 0 || need > size) return 0;
  std::uint32_t code = need == 1 ? lead : need == 2 ? lead & 0x1F : lead & 0x0F;
  for (std::size_t i = 1; i < need; ++i) code = code << 6 | (utf8[i] & 0x3F);
  *length = need;
  return code;
}

constexpr std::uint32_t no_pair = 0;
constexpr std::uint32_t no_character = 1;
constexpr std::uint32_t narrow_flag = 0x10000;

// The table entry of a pair: the character, marked when a space widens it.
bool pair_entry(const Item& item, std::uint32_t* entry) {
  if (item.length == 2 && std::memcmp(item.utf8, "..", 2) == 0) {
    *entry = no_character;
    return true;
  }
  std::size_t length = 0;
  std::uint32_t code = decode(item.utf8, item.length, &length);
  if (code < 0x20) return false;
  if (length == item.length) {
    *entry = code;
    return true;
  }
  if (length + 1 == item.length && item.utf8[length] == ' ') {
    *entry = code | narrow_flag;
    return true;
  }
  return false;
}

struct Table {
  std::uint16_t single[256];
  std::uint32_t pairs[256][256];
  bool forms_pairs[256];
};

bool fill(const Utf8Converter* converter, Table* table) {
  for (unsigned first = 0; first < 256; ++first) {
    unsigned char data[2] = {static_cast<unsigned char>(first), 0};
    Item item;
    std::size_t length = 0;
    if (!first_item(converter, data, 1, &item)) return false;
    std::uint32_t code = decode(item.utf8, item.length, &length);
    if (length != item.length) return false;
    table->single[first] = static_cast<std::uint16_t>(code);
    table->forms_pairs[first] = false;
    for (unsigned second = 0; second < 256; ++second) {
      data[1] = static_cast<unsigned char>(second);
      if (!first_item(converter, data, 2, &item)) return false;
      std::uint32_t entry = no_pair;
      if (item.consumed == 2 && !pair_entry(item, &entry)) return false;
      table->pairs[first][second] = entry;
      if (entry != no_pair) table->forms_pairs[first] = true;
    }
  }
  return true;
}

void write_header(std::FILE* out, const Table& table) {
  std::fputs(
      "// Generated at build time by generate_console_cells.cpp from the Linux\n"
      "// terminal conversion; do not edit.\n"
      "#pragma once\n\n#include <cstdint>\n\n",
      out);
  std::fputs("// The character one byte shows when it stands alone.\n", out);
  std::fputs("inline constexpr char16_t console_single[256] = {", out);
  for (unsigned i = 0; i < 256; ++i) {
    std::fprintf(out, "%s0x%04X,", i % 12 == 0 ? "\n    " : " ", table.single[i]);
  }
  std::fputs("\n};\n\n", out);
  unsigned rows = 0;
  std::fputs("// 1 + the row of console_pairs for a byte that begins pairs; 0 for any other.\n",
             out);
  std::fputs("inline constexpr std::uint8_t console_pair_row[256] = {", out);
  for (unsigned i = 0; i < 256; ++i) {
    std::fprintf(out, "%s%u,", i % 16 == 0 ? "\n    " : " ", table.forms_pairs[i] ? ++rows : 0u);
  }
  std::fputs("\n};\n\n", out);
  std::fprintf(out,
               "inline constexpr std::uint32_t console_no_pair = %u;\n"
               "inline constexpr std::uint32_t console_no_character = %u;\n"
               "inline constexpr std::uint32_t console_narrow = 0x%X;\n\n",
               static_cast<unsigned>(no_pair), static_cast<unsigned>(no_character),
               static_cast<unsigned>(narrow_flag));
  std::fputs(
      "// By row and second byte: console_no_pair when the first byte stands alone,\n"
      "// console_no_character for a pair shown as \"..\", else the character, with\n"
      "// console_narrow set when a space follows it.\n",
      out);
  std::fprintf(out, "inline constexpr std::uint32_t console_pairs[%u][256] = {\n", rows);
  for (unsigned first = 0; first < 256; ++first) {
    if (!table.forms_pairs[first]) continue;
    std::fprintf(out, "    {  // %02Xh", first);
    for (unsigned second = 0; second < 256; ++second) {
      std::fprintf(out, "%s0x%05X,", second % 10 == 0 ? "\n        " : " ",
                   static_cast<unsigned>(table.pairs[first][second]));
    }
    std::fputs("\n    },\n", out);
  }
  std::fputs("};\n", out);
}

Table table;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: generate_console_cells OUTPUT\n", stderr);
    return 2;
  }
  Utf8Converter converter;
  if (!open_utf8_converter(&converter, "C.UTF-8")) {
    std::fputs("generate_console_cells: no C.UTF-8 locale or no CP932 converter\n", stderr);
    return 1;
  }
  bool filled = fill(&converter, &table);
  close_utf8_converter(&converter);
  if (!filled) {
    std::fputs("generate_console_cells: an item the table cannot hold\n", stderr);
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  write_header(out, table);
  return std::fclose(out) == 0 ? 0 : 1;
}
