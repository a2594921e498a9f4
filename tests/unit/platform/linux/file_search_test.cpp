// The Linux file search against a real directory: which names a pattern
// finds, in which order, and what never matches.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "found_files.h"
#include "platform.h"
#include "program.h"

namespace {

// A directory that holds every kind of entry the search must tell apart.
class FileSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("b.bin", "bb");
    dir.write("a.bin", "a");
    dir.write("A.BIN", "AAA");
    dir.write("c.txt", "");
    dir.write(".hidden.bin", "h");
    dir.write("with space.bin", "s");
    dir.write("br[a]ck\\et.bin", "x");
    dir.write("\xE3\x81\x82.bin", "utf8");  // a one-character UTF-8 name
    dir.write("ab", "ab");
    ASSERT_EQ(mkdir((root + "sub.bin").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((root + "fifo.bin").c_str(), 0644), 0);
    ASSERT_EQ(symlink("a.bin", (root + "link.bin").c_str()), 0);
    ASSERT_EQ(symlink("missing", (root + "dangling.bin").c_str()), 0);
    ASSERT_EQ(symlink("sub.bin", (root + "dirlink.bin").c_str()), 0);
    dir.write("sub.bin/inner.bin", "inner");
  }

  TempDir dir;
  std::string root = dir.path() + "/";
};

TEST_F(FileSearch, FindsRegularFilesSortedByName) {
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      // Byte order: capitals before small letters, UTF-8 after ASCII; the
      // link counts as the file it points to; directories, the FIFO and
      // the dangling link never match; the dot-name needs a dot pattern.
      {"*.bin",
       {"a.bin", "b.bin", "br[a]ck\\et.bin", "link.bin", "with space.bin", "\xE3\x81\x82.bin"}},
      {"*.BIN", {"A.BIN"}},
      {"?.bin", {"a.bin", "b.bin", "\xE3\x81\x82.bin"}},
      {"a*", {"a.bin", "ab"}},
      {"*",
       {"A.BIN", "a.bin", "ab", "b.bin", "br[a]ck\\et.bin", "c.txt", "link.bin", "with space.bin",
        "\xE3\x81\x82.bin"}},
      {".*", {".hidden.bin"}},
      {"*.hidden.bin", {}},
      {"br[a]ck\\et.bin", {"br[a]ck\\et.bin"}},
      {"br[a]*", {"br[a]ck\\et.bin"}},
      {"b[a]*", {}},  // brackets are no character class
      {"with space.bin", {"with space.bin"}},
      {".hidden.bin", {".hidden.bin"}},  // without wild cards: exactly that file
      {"sub.bin", {}},
      {"fifo.bin", {}},
      {"dangling.bin", {}},
      {"dirlink.bin", {}},
      {"sub.bin/*", {"inner.bin"}},
      {"nothing*", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    // Patterns relative to the directory, as a user in it would type them,
    // and with the directory in front.
    EXPECT_EQ(search(root + c.pattern).names, c.names) << c.pattern;
  }
}

TEST_F(FileSearch, ReportsSizes) {
  Found found = search(root + "?.bin");
  EXPECT_EQ(found.sizes, (std::vector<std::uint64_t>{1, 2, 4}));
}

TEST_F(FileSearch, WildCardsOnlyInTheLastComponent) {
  EXPECT_TRUE(search(root + "s*/inner.bin").names.empty());
  EXPECT_EQ(search(root + "sub.bin/inner.bin").names, std::vector<std::string>{"inner.bin"});
}

TEST(FileSearchMany, EveryMatchOfALargeDirectoryInOrder) {
  // More names, longer names and a longer directory than the search's
  // first allocations hold: the lists must grow without losing one.
  TempDir dir;
  std::string directory(150, 'd');
  ASSERT_EQ(mkdir((dir.path() + "/" + directory).c_str(), 0755), 0);
  std::vector<std::string> expected;
  for (int i = 299; i >= 0; --i) {
    std::string name = std::to_string(1000 + (i * 7919) % 1000) + std::string(120, 'n') + ".bin";
    dir.write(directory + "/" + name, "x");
    expected.push_back(name);
  }
  std::sort(expected.begin(), expected.end());
  Found found = search(dir.path() + "/" + directory + "/*.bin");
  EXPECT_EQ(found.names, expected);
  EXPECT_EQ(found.sizes, std::vector<std::uint64_t>(300, 1));
}

TEST(FileSearchStars, ManyStarsStayFast) {
  // One backtrack point: a pattern of many stars against a long name that
  // fails at its end must not take exponential time (the test would hang).
  TempDir dir;
  dir.write(std::string(200, 'a'), "x");
  std::string pattern = dir.path() + "/";
  for (int i = 0; i < 50; ++i) pattern += "*a";
  pattern += "b";
  EXPECT_TRUE(search(pattern).names.empty());
}

// A directory that cannot be opened because no descriptor is left (EMFILE)
// is a search that finds nothing, not a lack of memory.
TEST(FileSearchLimits, NoDescriptorLeft) {
  TempDir dir;
  dir.write("a.bin", "a");
  const std::string pattern = dir.path() + "/*.bin";
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> taken;
  for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
  const int full = errno;
  SearchRecord record;
  const int result = find_first(pattern.c_str(), &record);
  find_close(&record);
  for (int fd : taken) close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(full, EMFILE);
  EXPECT_EQ(result, search_none);
  EXPECT_EQ(search(pattern).names, std::vector<std::string>{"a.bin"});  // with descriptors again
}

TEST(DirectoryPart, EndsAtTheLastSlash) {
  struct Case {
    const char* pattern;
    std::size_t length;
  };
  for (const Case& c : std::vector<Case>{{"x.bin", 0},
                                         {"./x.bin", 2},
                                         {"../data/x*.bin", 8},
                                         {"/x", 1},
                                         {"//x", 2},
                                         {"/var/log/*.log", 9},
                                         {"a\\b:c", 0},  // backslash and colon are ordinary
                                         {"dir/", 4}}) {
    EXPECT_EQ(directory_part_length(c.pattern), c.length) << c.pattern;
  }
}

}  // namespace
