// The character column and both renderers on arbitrary bytes, carry, range
// and settings, in every encoding. Input: a settings byte, the range byte, a
// byte for the line count and the encoding, four address bytes, then the
// lines' bytes (00h where the input ends early).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "builds/builds.h"
#include "colour_lines.h"
#include "fake_platform.h"
#include "fuzz_checks.h"
#include "render_line.h"
#include "render_lines.h"
#include "render_lines_encoded.h"
#include "render_lines_reference.h"
#include "settings.h"

namespace {

struct Case {
  int carry;
  int first, last;
  int more_follows;
  unsigned count;  // lines for the bulk renderers
  std::uint32_t address;
  std::vector<unsigned char> data;  // count * 16 + look-ahead bytes
};

// Shift-JIS (the default), or EUC-JP and UTF-8 with their longer look-ahead
// and lines, where /N changes nothing and both renderers agree under /A /G.
bool encoded() {
  return opt_encoding != Encoding::shift_jis;
}

std::size_t look_ahead() {
  return static_cast<std::size_t>(look_ahead_bytes(opt_encoding));
}

Case read_case(const std::uint8_t* input, std::size_t size) {
  auto byte = [&](std::size_t i) -> unsigned { return i < size ? input[i] : 0u; };
  const unsigned settings = byte(0);
  static const Encoding encodings[] = {Encoding::shift_jis, Encoding::euc_jp, Encoding::utf8};
  opt_encoding = encodings[byte(2) / 40 % 3];
  // Nor /J with another encoding.
  opt_jis = encoded() ? 0 : settings & 1;
  opt_pc98 = (settings >> 1) & 1;
  opt_no_gaiji = (settings >> 2) & 1;
  // The entry never lets /A and /J stand together.
  opt_ascii_only = opt_jis ? 0 : (settings >> 3) & 1;
  opt_guides = (settings >> 4) & 1;
  Case c;
  c.first = static_cast<int>(byte(1) & 15);
  c.last = static_cast<int>(byte(1) >> 4);
  if (c.first > c.last) std::swap(c.first, c.last);
  c.carry = (settings >> 5) & 1;
  if (encoded()) c.carry = std::min<int>(c.carry + 2 * ((settings >> 7) & 1), look_ahead());
  c.more_follows = (settings >> 6) & 1;
  c.count = 1 + byte(2) % 40;
  c.address = (byte(3) | byte(4) << 8 | byte(5) << 16 | byte(6) << 24) & ~15u;
  c.data.assign(c.count * 16 + look_ahead(), 0);
  for (std::size_t i = 0; i < c.data.size() && 7 + i < size; ++i) c.data[i] = input[7 + i];
  return c;
}

std::size_t column_limit() {
  if (encoded()) return 16 + look_ahead();
  return opt_pc98 ? 25 : 17;
}

// One line or part of one. The renderer may read only bytes `first` to
// `last` + 1 (in EUC-JP and UTF-8 to `last`, and the look-ahead bytes when
// more lines follow), so it gets exactly those in a block of their own: the
// address sanitizer stops any read outside them.
void check_render_line(const Case& c) {
  const int carry = c.first == 0 ? c.carry : 0;  // a carry comes only with byte 0
  const std::size_t behind = encoded() ? (c.more_follows ? look_ahead() : 0) : 1;
  const std::size_t readable = static_cast<std::size_t>(c.last + 1 - c.first) + behind;
  std::vector<unsigned char> window(c.data.begin() + c.first, c.data.begin() + c.first + readable);
  auto* bytes = new unsigned char[readable];
  std::memcpy(bytes, window.data(), readable);
  auto* line = new char[89];
  std::memset(line, 0x55, 89);

  const int result = render_line(line, static_cast<std::int32_t>(c.address), bytes - c.first, carry,
                                 c.first, c.last, c.more_follows);
  const std::size_t length = strnlen(line, 89);
  const std::string_view text(line, length);
  FUZZ_CHECK(length < 89, text);
  FUZZ_CHECK(result >= 0 && static_cast<std::size_t>(result) <= look_ahead(), text);
  for (std::size_t i = length + 1; i < 89; ++i) FUZZ_CHECK(line[i] == 0x55, text);

  HexArea area = check_dump_line(text, column_limit());
  FUZZ_CHECK(area.address == c.address, text);
  const unsigned range_mask = ((2u << c.last) - 1) & ~((1u << c.first) - 1);
  FUZZ_CHECK(area.shown_mask == range_mask, text);
  for (int k = c.first; k <= c.last; ++k) FUZZ_CHECK(area.bytes[k] == c.data[k], text);

  const std::string_view column = text.substr(60, length - 63);
  for (int k = 0; k < c.first; ++k) FUZZ_CHECK(column[k] == ' ', text);
  if (carry) FUZZ_CHECK(column[0] == ' ', text);
  // Every position of the range fills one place of the column, and a
  // character that crosses the end of the line one more when it is shown
  // whole (in EUC-JP and UTF-8 one for each of its bytes there); only /N
  // adds places, and only in Shift-JIS.
  if (encoded()) {
    FUZZ_CHECK(c.more_follows || result == 0, text);
    FUZZ_CHECK(column.size() == static_cast<std::size_t>(c.last + 1 + result), text);
    delete[] line;
    delete[] bytes;
    return;
  }
  const std::size_t places = static_cast<std::size_t>(c.last + 1) + (result && c.more_follows);
  if (opt_pc98) {
    FUZZ_CHECK(column.size() >= places, text);
  } else {
    FUZZ_CHECK(column.size() == places, text);
  }
  // A result of 1 says that the last character took the byte after `last`.
  if (result) FUZZ_CHECK(!(carry && c.last == 0), text);
  delete[] line;
  delete[] bytes;
}

// The text of a chunk: lines of `count` with a column header block before
// every line at a multiple of 100h under /H; returns the lines, CR LF
// included.
std::vector<std::string_view> split_chunk(std::string_view text, const Case& c) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  for (unsigned i = 0; i < c.count; ++i) {
    const std::uint32_t address = c.address + 16 * i;
    const bool guide = opt_guides && (address & 0xFF) == 0;
    FUZZ_CHECK(take_column_header(text, at) == guide, text.substr(at, 200));
    std::string_view line = next_line(text, at);
    FUZZ_CHECK(!line.empty(), text.substr(at, 200));
    lines.push_back(line);
  }
  FUZZ_CHECK(at == text.size(), text.substr(at, 200));
  return lines;
}

struct Chunk {
  std::string text;  // what went to standard output
  int carry;
};

using BulkRenderer = int (*)(char*, std::int32_t, const unsigned char*, int, unsigned);

// Runs a bulk renderer on a buffer of exactly the size a caller must give
// it and data of exactly `count` lines and the look-ahead byte; it writes
// the chunk with one write and leaves the rest of the buffer alone.
bool alike_at_end() {
  return encoded() || !(opt_ascii_only && opt_no_gaiji);
}

Chunk run_bulk(BulkRenderer renderer, const Case& c) {
  std::size_t guides = 0;
  for (unsigned i = 0; i < c.count; ++i) guides += opt_guides && ((c.address + 16 * i) & 0xFF) == 0;
  const std::size_t longest = encoded() ? 82u : opt_pc98 ? 88u : 80u;
  const std::size_t room = c.count * longest + 160 * guides;
  auto* output = new char[room];
  std::memset(output, 0x55, room);
  auto* data = new unsigned char[c.data.size()];
  std::memcpy(data, c.data.data(), c.data.size());

  // Only the captures are cleared: reset_fake() would clear the settings too.
  fake().stdout_raw.clear();
  fake().stdout_all.clear();
  fake().raw_writes.clear();
  const int carry = renderer(output, static_cast<std::int32_t>(c.address), data, c.carry, c.count);
  Chunk chunk{fake().stdout_raw, carry};
  FUZZ_CHECK(carry >= 0 && static_cast<std::size_t>(carry) <= look_ahead(), chunk.text);
  FUZZ_CHECK(fake().raw_writes.size() == 1, chunk.text);
  FUZZ_CHECK(chunk.text.size() <= room, chunk.text);
  FUZZ_CHECK(std::memcmp(output, chunk.text.data(), chunk.text.size()) == 0, chunk.text);
  for (std::size_t i = chunk.text.size(); i < room; ++i) FUZZ_CHECK(output[i] == 0x55, chunk.text);
  delete[] data;
  delete[] output;
  return chunk;
}

void check_render_lines(const Case& c) {
  const Chunk fast = run_bulk(render_lines, c);
  const Chunk reference = run_bulk(render_lines_reference, c);
  FUZZ_CHECK(fast.text == reference.text, fast.text);
  FUZZ_CHECK(fast.carry == reference.carry, fast.text);
  // Every other build this processor runs must agree too, not only the one
  // render_lines() chose, in every encoding.
  for (const RenderBuild& build : render_builds()) {
    if (!render_build_supported(build)) continue;
    const Chunk other = run_bulk(build.entry, c);
    FUZZ_CHECK(other.text == reference.text, build.name);
    FUZZ_CHECK(other.carry == reference.carry, build.name);
  }
  // And the scalar renderer of EUC-JP and UTF-8 that the reference cap runs.
  if (encoded()) {
    const Chunk scalar = run_bulk(render_lines_encoded, c);
    FUZZ_CHECK(scalar.text == reference.text, scalar.text);
    FUZZ_CHECK(scalar.carry == reference.carry, scalar.text);
  }

  const std::vector<std::string_view> lines = split_chunk(fast.text, c);
  int carry = c.carry;
  for (unsigned i = 0; i < c.count; ++i) {
    const std::string_view line = lines[i];
    HexArea area = check_dump_line(line, column_limit());
    FUZZ_CHECK(area.address == c.address + 16 * i, line);
    FUZZ_CHECK(area.shown_mask == 0xFFFF, line);
    for (int k = 0; k < 16; ++k) FUZZ_CHECK(area.bytes[k] == c.data[16 * i + k], line);
    if (carry) FUZZ_CHECK(line[60] == ' ', line);
    const std::size_t places = line.size() - 63;
    if (encoded()) FUZZ_CHECK(places >= 16 && places <= 16 + look_ahead(), line);
    if (!opt_pc98 && !encoded()) FUZZ_CHECK(places == 16 || places == 17, line);

    // The single-line renderer draws a whole line alike, except that with
    // /A and /G it asks /A first in Shift-JIS.
    const bool alike = encoded() || !(opt_ascii_only && opt_no_gaiji);
    char single[89];
    const int next = render_line(single, static_cast<std::int32_t>(c.address + 16 * i),
                                 c.data.data() + 16 * i, carry, 0, 15, 1);
    if (alike) FUZZ_CHECK(line == std::string_view(single), line);
    if (encoded()) FUZZ_CHECK(places - 16 == static_cast<std::size_t>(next), line);
    if (!opt_pc98 && !encoded() && alike) FUZZ_CHECK((places == 17) == next, line);
    carry = next;
  }
  if (alike_at_end()) FUZZ_CHECK(carry == fast.carry, fast.text);
}

// The text without its colour sequences.
std::string without_colour(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\x1b[") == 0) {
      const std::size_t end = text.find('m', i);
      FUZZ_CHECK(end != std::string_view::npos, text.substr(i, 40));
      i = end;
      continue;
    }
    plain += text[i];
  }
  return plain;
}

// In colour, every build and the single-line renderer give the plain text
// once the sequences are removed, and every build the same colours. A chunk
// begins with no carry here: a carried byte's colour comes from the line
// before it, which a chunk of its own does not have.
void check_colour(Case c) {
  c.carry = 0;
  colour_dump = false;
  const Chunk plain = run_bulk(render_lines_reference, c);
  colour_dump = true;
  std::size_t guides = 0;
  for (unsigned i = 0; i < c.count; ++i) guides += opt_guides && ((c.address + 16 * i) & 0xFF) == 0;
  const std::size_t room = c.count * coloured_line_length + 160 * guides + 16;
  std::string reference;
  for (const RenderBuild& build : render_builds()) {
    if (!render_build_supported(build)) continue;
    std::vector<char> output(room);
    std::vector<unsigned char> data(c.data);
    fake().stdout_raw.clear();
    fake().raw_writes.clear();
    const int carry = render_coloured_lines(
        build, output.data(), static_cast<std::int32_t>(c.address), data.data(), 0, c.count);
    const std::string text = fake().stdout_raw;
    FUZZ_CHECK(fake().raw_writes.size() == 1, build.name);
    FUZZ_CHECK(text.size() + 16 <= room, build.name);
    FUZZ_CHECK(without_colour(text) == plain.text, text);
    FUZZ_CHECK(carry == plain.carry, build.name);
    if (reference.empty()) reference = text;
    FUZZ_CHECK(text == reference, build.name);
  }

  const int carry = c.first == 0 ? c.carry : 0;
  std::vector<unsigned char> window(c.data);
  char line[coloured_line_length + 1 + 16];
  char uncoloured[89];
  colour_dump = false;
  render_line(uncoloured, static_cast<std::int32_t>(c.address), window.data(), carry, c.first,
              c.last, c.more_follows);
  colour_dump = true;
  render_line(line, static_cast<std::int32_t>(c.address), window.data(), carry, c.first, c.last,
              c.more_follows);
  FUZZ_CHECK(std::strlen(line) <= coloured_line_length, line);
  FUZZ_CHECK(without_colour(line) == uncoloured, line);
  colour_dump = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  reset_fake();
  const Case c = read_case(input, size);
  check_render_line(c);
  check_render_lines(c);
  check_colour(c);
  reset_fake();
  return 0;
}
