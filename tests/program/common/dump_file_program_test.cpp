// File dumps through the built program: ranges within one line, over two
// lines, over whole chunks and beyond, 2-byte characters at the ends of
// lines and chunks, guide lines, several files from one pattern, a failing
// standard output, and every address and byte against xxd.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "expected_dump.h"
#include "program.h"
#include "text.h"

namespace {

using expected::Layout;
using expected::with_bytes;

struct RangeCase {
  const char* what;
  std::vector<std::string> options;
  std::string data;
  std::uint32_t start, end;  // the range dumped
  Layout layout;
};

// Single-byte column of data[from] to data[to].
std::string plain(const std::string& data, std::size_t from, std::size_t to) {
  return expected::single_byte_column(std::string_view(data).substr(from, to - from + 1));
}

// The column of a line whose byte 0 ended the 2-byte character before it:
// a space, then data[from] to data[to].
std::string after_carry(const std::string& data, std::size_t from, std::size_t to) {
  std::string column(1, ' ');
  column += plain(data, from, to);
  return column;
}

std::vector<RangeCase> range_cases() {
  const std::string text = expected::printable_bytes(0x4000);
  // A 2-byte character at 332Fh and 3330h: the end of the first full chunk.
  const std::string chunk_end = with_bytes(text, 0x332F, {0x88, 0x9F});
  const Layout straddles_chunk{.columns = {{0x3320, plain(text, 0x3320, 0x332E) + "\x88\x9F"},
                                           {0x3330, after_carry(text, 0x3331, 0x333F)}}};
  // A 2-byte character that begins on byte 15 of the first line.
  const std::string first_end = with_bytes(text, 0xF, {0x82, 0xA0});
  auto straddles_first = [&](std::uint32_t first) {
    return Layout{.columns = {{0x00, plain(text, first, 0xE) + "\x82\xA0"},
                              {0x10, after_carry(text, 0x11, 0x1F)}}};
  };
  // A lead byte at the end of the range, its trail byte after it.
  const std::string cut = with_bytes(text, 0x24, {0x88, 0x9F});
  const Layout cut_at_end{.columns = {{0x20, plain(text, 0x20, 0x23) + "."}}};

  return {
      {"within one line", {"/S5", "/E9"}, text, 5, 9, {}},
      {"within one line, no guide", {"/H", "/S5", "/E9"}, text, 5, 9, {.guides = true}},
      {"start equal to end", {"/S7", "/E7"}, text, 7, 7, {}},
      {"one byte of a later line", {"/S1234", "/E1234"}, text, 0x1234, 0x1234, {}},
      {"two lines", {"/E1F"}, text, 0, 0x1F, {}},
      {"two lines, not aligned", {"/S8", "/E17"}, text, 8, 0x17, {}},
      {"one middle line", {"/SA", "/E25"}, text, 0xA, 0x25, {}},
      {"first full chunk", {"/E333F"}, text, 0, 0x333F, {}},
      {"one line more", {"/E334F"}, text, 0, 0x334F, {}},
      {"full chunk under /N", {"/N", "/E2E8F"}, text, 0, 0x2E8F, {}},
      {"whole file", {}, text, 0, 0x3FFF, {}},
      {"guides 0 to 2FF", {"/H", "/E2FF"}, text, 0, 0x2FF, {.guides = true}},
      {"guides 0 to 305", {"/H", "/E305"}, text, 0, 0x305, {.guides = true}},
      {"guides from 100h", {"/H", "/S100", "/E305"}, text, 0x100, 0x305, {.guides = true}},
      {"guides, /N, whole file", {"/H", "/N"}, text, 0, 0x3FFF, {.guides = true}},
      {"character across the chunk end, last line",
       {"/E333F"},
       chunk_end,
       0,
       0x333F,
       straddles_chunk},
      {"character across the chunk end, middle line",
       {"/E334F"},
       chunk_end,
       0,
       0x334F,
       straddles_chunk},
      {"character on byte 15 of the first line, last line",
       {"/E1F"},
       first_end,
       0,
       0x1F,
       straddles_first(0)},
      {"character on byte 15 of the first line, middle line",
       {"/S4", "/E2F"},
       first_end,
       4,
       0x2F,
       straddles_first(4)},
      {"range ends on a lead byte", {"/S10", "/E24"}, cut, 0x10, 0x24, cut_at_end},
  };
}

TEST(DumpFile, RangesAsLaidOut) {
  TempDir dir;
  for (const RangeCase& c : range_cases()) {
    dir.write("data.bin", c.data);
    std::vector<std::string> args = c.options;
    args.push_back("data.bin");
    auto run = run_hexorium(args, Stdin::none(), dir.path());
    auto last = static_cast<std::uint32_t>(c.data.size() - 1);
    std::string expected_out = expected::file_header("data.bin", c.start, c.end, last) +
                               expected::lines(c.data, c.start, c.end, c.layout) +
                               expected::separator_text;
    EXPECT_EQ(run.exit_code, 0) << c.what;
    EXPECT_EQ(expected::after_banner(run.err), "") << c.what;
    EXPECT_TRUE(run.out == expected_out)
        << c.what << ": " << run.out.size() << " bytes, expected " << expected_out.size();
  }
}

TEST(DumpFile, EveryFileOfAPatternWithItsOwnHeader) {
  TempDir dir;
  const std::string a = expected::printable_bytes(0x20);
  const std::string b = expected::printable_bytes(0x135);
  std::filesystem::create_directory(dir.path() + "/sub");
  dir.write("sub/a.bin", a);
  dir.write("sub/b.bin", b);
  dir.write("sub/c.txt", "not this one");
  auto run = run_hexorium({"sub/*.bin"}, Stdin::none(), dir.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(expected::after_banner(run.err), "");
  EXPECT_EQ(run.out, expected::file_header("sub/a.bin", 0, 0x1F, 0x1F) +
                         expected::lines(a, 0, 0x1F) + expected::separator_text +
                         expected::file_header("sub/b.bin", 0, 0x134, 0x134) +
                         expected::lines(b, 0, 0x134) + expected::separator_text);
}

// A full disk, /dev/full or a read-only handle: the run stops at the first failed write with
// its message and exit code 7.
TEST(DumpFile, StandardOutputThatCannotBeWritten) {
  TempDir dir;
  dir.write("data.bin", expected::printable_bytes(0x100));
  const std::string message = sjis("出力の書き込みに失敗しました。");
  auto file = run_hexorium({"data.bin"}, Stdin::none(), dir.path(), failing_stdout_path);
  EXPECT_EQ(file.exit_code, 7);
  EXPECT_EQ(expected::after_banner(file.err), message);
  auto in = run_hexorium({}, Stdin::from_file("standard input"), dir.path(), failing_stdout_path);
  EXPECT_EQ(in.exit_code, 7);
  EXPECT_EQ(expected::after_banner(in.err), message);
}

// Windows has no read permission to take away; windows_host_test.cpp holds
// the file open without sharing instead.
#ifndef _WIN32
TEST(DumpFile, FileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  std::string path = dir.write("secret.bin", "abc");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  auto run = run_hexorium({"secret.bin"}, Stdin::none(), dir.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(expected::after_banner(run.err), sjis("secret.bin がみつかりません。"));
  EXPECT_EQ(run.out, "");
}
#endif

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Address and the 16 byte values of one dump line; false for other lines.
bool parse_line(std::string_view text, std::size_t hex_at, std::size_t step, std::uint32_t& address,
                std::vector<unsigned>& values) {
  if (text.size() < hex_at + 16 * step || text[8] != ':') return false;
  address = static_cast<std::uint32_t>(std::stoul(std::string(text.substr(0, 8)), nullptr, 16));
  values.clear();
  for (std::size_t k = 0; k < 16; ++k)
    values.push_back(static_cast<unsigned>(
        std::stoul(std::string(text.substr(hex_at + k * step, 2)), nullptr, 16)));
  return true;
}

std::vector<std::string_view> split(std::string_view text, std::string_view end) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = text.find(end, at);
    if (next == std::string_view::npos) next = text.size();
    pieces.push_back(text.substr(at, next - at));
    at = next + end.size();
  }
  return pieces;
}

// Every address and hex byte of a dump of random data, line by line,
// against xxd of the same file.
TEST(DumpFile, AgreesWithXxd) {
  if (std::system("command -v xxd >/dev/null 2>&1") != 0) GTEST_SKIP() << "xxd is not installed";
  TempDir dir;
  std::string data(10 * 1024 * 1024, '\0');
  std::mt19937 random(20261220);
  for (char& byte : data) byte = static_cast<char>(random() & 0xFF);
  dir.write("random.bin", data);
  const std::string ours_path = dir.path() + "/ours.txt";
  const std::string theirs_path = dir.path() + "/xxd.txt";
  auto run = run_hexorium({"random.bin"}, Stdin::none(), dir.path(), ours_path);
  ASSERT_EQ(run.exit_code, 0);
  std::string command = "xxd -g1 -c16 '" + dir.path() + "/random.bin' > '" + theirs_path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const std::string ours = read_file(ours_path);
  const std::string theirs = read_file(theirs_path);
  std::vector<std::string_view> our_lines = split(ours, "\r\n");
  std::vector<std::string_view> their_lines = split(theirs, "\n");
  ASSERT_EQ(their_lines.size(), data.size() / 16);

  std::size_t compared = 0;
  std::uint32_t our_address = 0, their_address = 0;
  std::vector<unsigned> our_values, their_values;
  for (std::string_view line : our_lines) {
    // Dump lines: 8 address digits, ": ", then the byte slots of 3 columns.
    if (!parse_line(line, 10, 3, our_address, our_values)) continue;
    ASSERT_LT(compared, their_lines.size());
    ASSERT_TRUE(parse_line(their_lines[compared], 10, 3, their_address, their_values));
    ASSERT_EQ(our_address, their_address) << "line " << compared;
    ASSERT_EQ(our_values, their_values) << "line " << compared;
    ++compared;
  }
  EXPECT_EQ(compared, their_lines.size());
}

}  // namespace
