// Arguments that begin with "/" through the built program, over real files:
// on Linux absolute paths and patterns, the root directory and the options
// that stay options; on Windows every "/" argument an option.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "arguments.h"
#include "expected_dump.h"
#include "program.h"
#include "slash_arguments.h"

namespace {

using slash_arguments::Row;

// The fixtures of the tables: rel.bin in the current directory of the run;
// on Linux also a.bin and b.bin in a directory named by its absolute path,
// and a file in the root directory where the test may write one there.
class SlashArguments : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string& data = slash_arguments::fixture_bytes();
    dir.write("rel.bin", data);
    if (windows_host) return;
    ASSERT_EQ(dir.path()[0], '/') << dir.path();
    std::filesystem::create_directory(dir.path() + "/abs");
    dir.write("abs/a.bin", data);
    dir.write("abs/b.bin", data);
    places.dir = dir.path() + "/abs";
    // Named after the temporary directory, so that no other run takes the
    // name; "x" refuses to replace a file that is there already.
    places.root = std::filesystem::path(dir.path()).filename().string() + ".bin";
    if (std::FILE* file = std::fopen(("/" + places.root).c_str(), "wbx")) {
      root_written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
      root_written = std::fclose(file) == 0 && root_written;
      root_created = true;
    }
  }

  void TearDown() override {
    std::error_code ignored;
    if (root_created) std::filesystem::remove("/" + places.root, ignored);
  }

  // The rows that need the root fixture when `with_root`, the others if not.
  void expect_rows(const std::vector<Row>& rows, bool with_root) {
    for (const Row& row : rows) {
      if (slash_arguments::uses_root(row) != with_root) continue;
      std::vector<std::string> args = slash_arguments::expand(row.args, places);
      SCOPED_TRACE(describe(args));
      auto run = run_hexorium(args, Stdin::none(), dir.path());
      EXPECT_EQ(run.exit_code, row.exit_code);
      EXPECT_EQ(expected::after_banner(run.err),
                text_stream_bytes(slash_arguments::expected_notices(row, places)));
      EXPECT_EQ(run.out, slash_arguments::expected_out(row, places));
    }
  }

  TempDir dir;
  slash_arguments::Places places;
  bool root_created = false;
  bool root_written = false;
};

#ifdef _WIN32

TEST_F(SlashArguments, EveryOneIsAnOption) {
  expect_rows(slash_arguments::slash_option_rows(), false);
}

#else

TEST_F(SlashArguments, AbsolutePathsAndOptions) {
  expect_rows(slash_arguments::slash_path_rows(), false);
}

TEST_F(SlashArguments, FileInTheRootDirectory) {
  if (!root_created) GTEST_SKIP() << "cannot create a file in /";
  ASSERT_TRUE(root_written);
  expect_rows(slash_arguments::slash_path_rows(), true);
}

#endif

}  // namespace
