// File arguments on the fake platform: the notices, the range fitted to
// each file, the paths built from the pattern, and the end of the run when a
// found file cannot be opened.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dump_argument.h"
#include "expected_dump.h"
#include "fake_platform.h"
#include "settings.h"
#include "text.h"

namespace {

class DumpArgumentTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_fake(); }
  void TearDown() override { reset_fake(); }

  static int run(const std::string& pattern) {
    return run_guarded([&] { dump_argument(pattern.c_str()); });
  }

  // Blocks still held that the search did not take.
  static std::size_t blocks_beside_the_search() {
    std::size_t count = 0;
    for (const auto& block : fake().live_blocks)
      count += fake().search_blocks.count(block.first) == 0;
    return count;
  }
};

std::string dump_address_line(std::uint32_t start, std::uint32_t end) {
  return sjis("ダンプアドレス   : ") + expected::hex8(start, false) + "h - " +
         expected::hex8(end, false) + "h\r\n";
}

TEST_F(DumpArgumentTest, PatternThatMatchesNothing) {
  // A "%" in the pattern is shown as typed, never read as a format.
  for (const char* pattern : {"none.bin", "dir/*", "%s%n%x"}) {
    reset_fake();
    fake().files["other/a.bin"] = FakeFile{"abc"};
    EXPECT_EQ(run(pattern), -1);
    EXPECT_EQ(fake().stderr_text, pattern + sjis(" が見つかりません。\n")) << pattern;
    EXPECT_EQ(fake().stdout_all, "");
    // Only the search asked for memory, and it gave it all back.
    EXPECT_EQ(fake().allocations.size(), fake().search_allocations.size());
    EXPECT_TRUE(fake().live_blocks.empty());
  }
}

TEST_F(DumpArgumentTest, EmptyFileGetsItsNoticeAndNoDump) {
  fake().files["dir/empty"] = FakeFile{""};
  fake().files["dir/full"] = FakeFile{"x"};
  start_address = 0x10;  // would need a range notice if the file were dumped
  EXPECT_EQ(run("dir/*"), -1);
  const std::string notice = sjis("dir/empty はサイズが 0 Byte です。\n");
  EXPECT_EQ(fake().stderr_text.substr(0, notice.size()), notice);
  EXPECT_EQ(fake().stdout_raw.find("dir/empty"), std::string::npos);
  EXPECT_NE(fake().stdout_raw.find("dir/full"), std::string::npos);
}

TEST_F(DumpArgumentTest, FitsTheRangeToTheFileWithItsNotices) {
  const std::string name_line = "\ndir/f\n";
  const std::string start_notice =
      sjis("開始アドレスがファイルサイズを越えていますので、00000000h に設定します。\n");
  const std::string end_notice =
      sjis("終了アドレスがファイルサイズを越えていますので、000000ffh に設定します。\n");
  struct Case {
    std::int32_t start, end;  // the settings
    std::string notices;      // on standard error
    std::uint32_t dump_start, dump_end;
  };
  const Case cases[] = {
      {0, 0, "", 0, 0xFF},
      {0x20, 0x30, "", 0x20, 0x30},
      {0xFF, 0, "", 0xFF, 0xFF},
      {0, 0xFF, "", 0, 0xFF},
      {0x10, 0x100, name_line + end_notice, 0x10, 0xFF},
      {0x100, 0, name_line + start_notice, 0, 0xFF},
      {0x200, 0x300, name_line + start_notice + end_notice, 0, 0xFF},
  };
  for (const Case& c : cases) {
    reset_fake();
    fake().files["dir/f"] = FakeFile{expected::printable_bytes(0x100)};
    start_address = c.start;
    end_address = c.end;
    EXPECT_EQ(run("dir/f"), -1);
    EXPECT_EQ(fake().stderr_text, c.notices) << c.start << " " << c.end;
    EXPECT_NE(fake().stdout_raw.find(dump_address_line(c.dump_start, c.dump_end)),
              std::string::npos)
        << c.start << " " << c.end;
    // The settings stay as they were, for the next file.
    EXPECT_EQ(start_address, c.start);
    EXPECT_EQ(end_address, c.end);
  }
}

TEST_F(DumpArgumentTest, EachFileFittedFromTheSameSettings) {
  fake().files["d/a"] = FakeFile{std::string(0x10, 'a')};
  fake().files["d/b"] = FakeFile{std::string(0x100, 'b')};
  end_address = 0x80;
  EXPECT_EQ(run("d/*"), -1);
  EXPECT_EQ(fake().stderr_text, "\nd/a\n" + sjis("終了アドレスがファイルサイズを越えていますので、"
                                                 "0000000fh に設定します。\n"));
  const std::string& out = fake().stdout_raw;
  std::size_t a = out.find(dump_address_line(0, 0xF));
  std::size_t b = out.find(dump_address_line(0, 0x80));
  EXPECT_NE(a, std::string::npos);
  EXPECT_NE(b, std::string::npos);
  EXPECT_LT(a, b);
}

// Paths of any length: the directory part as typed, then the name.
TEST_F(DumpArgumentTest, BuildsPathsOfAnyLength) {
  const std::string long_dir = std::string(300, 'd') + "/";
  for (const std::string& dir : {std::string("sub/dir/"), long_dir}) {
    reset_fake();
    fake().files[dir + "x.bin"] = FakeFile{"xyz"};
    EXPECT_EQ(run(dir + "*"), -1) << dir.size();
    EXPECT_NE(fake().stdout_raw.find(sjis("ファイル名       : ") + dir + "x.bin\r\n"),
              std::string::npos);
    EXPECT_TRUE(fake().live_blocks.empty());
  }
  // The long path needs a block; without one the run cannot go on.
  reset_fake();
  fake().files[long_dir + "x.bin"] = FakeFile{"xyz"};
  const std::size_t path_size = long_dir.size() + 6;
  fake().refuse_allocation = [path_size](std::size_t, std::size_t size) {
    return size == path_size;
  };
  EXPECT_EQ(run(long_dir + "*"), 3);
  EXPECT_EQ(fake().allocations.size(), fake().search_allocations.size() + 1);
  EXPECT_EQ(fake().stderr_text, sjis("メモリが足りません。"));
  EXPECT_EQ(fake().stdout_all, "");
}

// A file that the search found but that cannot be opened ends the run: no
// header block for it, and the matches after it are not handled.
TEST_F(DumpArgumentTest, UnopenableFileEndsTheRun) {
  fake().files["d/a"] = FakeFile{"aaa"};
  fake().files["d/b"] = FakeFile{"bbb", false};
  fake().files["d/c"] = FakeFile{"ccc"};
  EXPECT_EQ(run("d/*"), 1);
  EXPECT_EQ(fake().stderr_text, sjis("d/b がみつかりません。"));
  const std::string& out = fake().stdout_raw;
  EXPECT_NE(out.find("d/a"), std::string::npos);
  EXPECT_EQ(out.find("d/b"), std::string::npos);
  EXPECT_EQ(out.find("d/c"), std::string::npos);
  // The search is left to the process end; the dump gave its blocks back.
  EXPECT_EQ(blocks_beside_the_search(), 0u);
}

// A search that runs out of memory may have more matches than it told: the
// run ends as the dump buffers end it, with exit code 3 and no not-found
// notice, after the matches it did report.
TEST_F(DumpArgumentTest, SearchWithoutMemoryEndsTheRun) {
  for (std::size_t step = 0; step < 3; ++step) {
    SCOPED_TRACE("search step " + std::to_string(step));
    reset_fake();
    fake().files["d/a"] = FakeFile{"aaa"};
    fake().files["d/b"] = FakeFile{"bbb"};
    fake().files["d/c"] = FakeFile{"ccc"};
    // The search's requests: its list at find_first (step 0), then one for
    // each match; the one of this step is refused.
    fake().refuse_allocation = [step](std::size_t index, std::size_t) {
      return fake().search_allocations.count(index) == 1 &&
             fake().search_allocations.size() == step + 1;
    };
    EXPECT_EQ(run("d/*"), 3);
    EXPECT_EQ(fake().stderr_text, sjis("メモリが足りません。"));
    const std::string& out = fake().stdout_raw;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string path = std::string("d/") + static_cast<char>('a' + k);
      EXPECT_EQ(out.find(path) != std::string::npos, k + 1 < step) << path;
    }
    EXPECT_TRUE(fake().live_blocks.empty());
  }
}

}  // namespace
