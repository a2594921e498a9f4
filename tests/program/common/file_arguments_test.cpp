// File arguments through the built program: patterns that match nothing,
// empty files, the range fitted to each file with its notices, the paths
// built from the pattern, and files beyond 2 GiB.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "expected_dump.h"
#include "program.h"
#include "text.h"

namespace {

using expected::dump_of;

std::string name_line(const std::string& path) {
  return "\n" + path + "\n";
}

const std::string start_notice =
    sjis("開始アドレスがファイルサイズを越えていますので、00000000h に設定します。\n");

std::string end_notice(const char* last_address) {
  return sjis("終了アドレスがファイルサイズを越えていますので、") + last_address +
         sjis("h に設定します。\n");
}

TEST(FileArguments, NoticesAndFittedRanges) {
  TempDir dir;
  const std::string data = expected::printable_bytes(0x100);
  dir.write("f.bin", data);
  std::filesystem::create_directory(dir.path() + "/sub");
  struct Case {
    std::vector<std::string> args;
    std::string notices;  // standard error after the banner
    std::string out;
  };
  const Case cases[] = {
      {{"f.bin"}, "", dump_of("f.bin", data, 0, 0xFF)},
      {{"/S20", "/E30", "f.bin"}, "", dump_of("f.bin", data, 0x20, 0x30)},
      {{"/SFF", "f.bin"}, "", dump_of("f.bin", data, 0xFF, 0xFF)},
      {{"/EFF", "f.bin"}, "", dump_of("f.bin", data, 0, 0xFF)},
      {{"/S10", "/E100", "f.bin"},
       name_line("f.bin") + end_notice("000000ff"),
       dump_of("f.bin", data, 0x10, 0xFF)},
      {{"/S100", "f.bin"}, name_line("f.bin") + start_notice, dump_of("f.bin", data, 0, 0xFF)},
      {{"/S200", "/E300", "f.bin"},
       name_line("f.bin") + start_notice + end_notice("000000ff"),
       dump_of("f.bin", data, 0, 0xFF)},
      // Nothing found: the notice with the pattern as typed; the run goes on.
      {{"none*.bin", "f.bin"},
       sjis("none*.bin が見つかりません。\n"),
       dump_of("f.bin", data, 0, 0xFF)},
      {{"sub"}, sjis("sub が見つかりません。\n"), ""},
      {{"/S10", "sub/f.bin"}, sjis("sub/f.bin が見つかりません。\n"), ""},
  };
  for (const Case& c : cases) {
    auto run = run_hexorium(c.args, Stdin::none(), dir.path());
    std::string what = c.args.front() + " ... " + c.args.back();
    EXPECT_EQ(run.exit_code, 0) << what;
    EXPECT_EQ(expected::after_banner(run.err), text_stream_bytes(c.notices)) << what;
    EXPECT_EQ(run.out, c.out) << what;
  }
}

TEST(FileArguments, EmptyFileGetsOnlyItsNotice) {
  TempDir dir;
  dir.write("empty.bin", "");
  auto run = run_hexorium({"/S10", "empty.bin"}, Stdin::none(), dir.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(expected::after_banner(run.err),
            text_stream_bytes(sjis("empty.bin はサイズが 0 Byte です。\n")));
  EXPECT_EQ(run.out, "");
}

// One setting, files of different sizes: each file gets its own range, and
// only the one whose range had to change gets notices.
TEST(FileArguments, EachFileFittedAlone) {
  TempDir dir;
  const std::string small = expected::printable_bytes(0x10);
  const std::string large = expected::printable_bytes(0x100);
  dir.write("a.bin", small);
  dir.write("b.bin", large);
  auto run = run_hexorium({"/E80", "*.bin"}, Stdin::none(), dir.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(expected::after_banner(run.err),
            text_stream_bytes(name_line("a.bin") + end_notice("0000000f")));
  EXPECT_EQ(run.out, dump_of("a.bin", small, 0, 0xF) + dump_of("b.bin", large, 0, 0x80));
}

// The path of each match is the directory part of the pattern as typed,
// then the name; it is what is opened and shown, whatever it holds.
TEST(FileArguments, PathsFromThePattern) {
  TempDir dir;
  namespace fs = std::filesystem;
  const std::string data = expected::printable_bytes(0x18);
  fs::create_directories(dir.path() + "/sub/inner");
  dir.write("sub/DATA1.BIN", data);
  dir.write("sub/DATA2.BIN", data);
  dir.write("sub/DATA10.BIN", data);
  dir.write("top.bin", data);
  dir.write("100%s%n.bin", data);
  // Longer than any buffer a path might be given on the stack; on Windows
  // within the 260 characters that a path may have there.
  std::string deep = "sub";
  for (int i = 0; i < (windows_host ? 7 : 30); ++i)
    deep += "/directory_number_" + std::to_string(i);
  fs::create_directories(dir.path() + "/" + deep);
  dir.write(deep + "/deep.bin", data);

  struct Case {
    std::string cwd;
    std::vector<std::string> args;
    std::string notices;
    std::string out;
  };
  const Case cases[] = {
      {"",
       {"sub/DATA?.BIN"},
       "",
       dump_of("sub/DATA1.BIN", data, 0, 0x17) + dump_of("sub/DATA2.BIN", data, 0, 0x17)},
      {"/sub/inner", {"../../top.bin"}, "", dump_of("../../top.bin", data, 0, 0x17)},
      {"/sub", {"./../t*"}, "", dump_of("./../top.bin", data, 0, 0x17)},
      {"",
       {"/E20", "100%s%n.bin"},
       name_line("100%s%n.bin") + end_notice("00000017"),
       dump_of("100%s%n.bin", data, 0, 0x17)},
      {"", {deep + "/*"}, "", dump_of(deep + "/deep.bin", data, 0, 0x17)},
  };
  for (const Case& c : cases) {
    auto run = run_hexorium(c.args, Stdin::none(), dir.path() + c.cwd);
    EXPECT_EQ(run.exit_code, 0) << c.args.back();
    EXPECT_EQ(expected::after_banner(run.err), text_stream_bytes(c.notices)) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
  }
}

// A file whose last address does not fit in 31 bits is dumped up to
// 7FFFFFFFh, after its name line and a notice. Sparse files: nothing is
// written to the disk but the last lines read.
TEST(FileArguments, FilesBeyond2GiB) {
  TempDir dir;
  const std::string over_notice =
      sjis("ファイルサイズが 2G Byte を越えていますので、7fffffffh までを対象にします。\n");
  const std::string zeros(0x100, '\0');
  struct Case {
    std::uint64_t size;
    std::vector<std::string> options;
    std::string notices;
    std::uint32_t start;
  };
  const Case cases[] = {
      {0x80000000u, {"/S7FFFFF00"}, "", 0x7FFFFF00},
      {0x80000001u, {"/S7FFFFF00"}, name_line("big.bin") + over_notice, 0x7FFFFF00},
      {0x180000000u, {"/S7FFFFFF8", "/E7FFFFFFF"}, name_line("big.bin") + over_notice, 0x7FFFFFF8},
  };
  for (const Case& c : cases) {
    std::string path = dir.write("big.bin", "");
    std::filesystem::resize_file(path, c.size);
    std::vector<std::string> args = c.options;
    args.push_back("big.bin");
    auto run = run_hexorium(args, Stdin::none(), dir.path());
    expected::Layout layout{.data_address = 0x7FFFFF00};
    EXPECT_EQ(run.exit_code, 0) << c.size;
    EXPECT_EQ(expected::after_banner(run.err), text_stream_bytes(c.notices)) << c.size;
    EXPECT_EQ(run.out, expected::file_header("big.bin", c.start, 0x7FFFFFFF, 0x7FFFFFFF) +
                           expected::lines(zeros, c.start, 0x7FFFFFFF, layout) +
                           expected::separator_text)
        << c.size;
  }
}

}  // namespace
