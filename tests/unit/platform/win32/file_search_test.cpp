// The Windows file search against a real directory: attribute 0 keeps
// directories, hidden and system files out, names match without regard to
// case, matches come in the order the system reports them, and the directory
// part of a pattern ends at a backslash, a colon or a slash.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "found_files.h"
#include "platform.h"
#include "program.h"

namespace {

// A directory that holds every kind of entry attribute 0 must tell apart.
class FileSearchWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("b.bin", "bb");
    dir.write("a.bin", "a");
    dir.write("C.BIN", "CCC");
    dir.write("notes.txt", "");
    set_attributes(dir.write("read_only.bin", "ro"), FILE_ATTRIBUTE_READONLY);
    set_attributes(dir.write("archived.bin", "ar"), FILE_ATTRIBUTE_ARCHIVE);
    set_attributes(dir.write("hidden.bin", "h"), FILE_ATTRIBUTE_HIDDEN);
    set_attributes(dir.write("system.bin", "s"), FILE_ATTRIBUTE_SYSTEM);
    ASSERT_TRUE(CreateDirectoryA((root + "sub.bin").c_str(), nullptr));
    dir.write("sub.bin\\inner.bin", "inner");
  }

  TempDir dir;
  std::string root = dir.path() + "\\";
};

TEST_F(FileSearchWin32, OrdinaryFilesOnlyInTheOrderOfTheSystem) {
  Found found = search(root + "*.bin");
  EXPECT_EQ(found.names, listed_by_the_system(root + "*.bin"));
  std::vector<std::string> sorted = found.names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted,
            (std::vector<std::string>{"C.BIN", "a.bin", "archived.bin", "b.bin", "read_only.bin"}));
}

TEST_F(FileSearchWin32, WhatEachPatternFinds) {
  struct Case {
    std::string pattern;
    std::vector<std::string> names;  // sorted, whatever order the search gives
    std::vector<std::uint64_t> sizes;
  };
  const Case cases[] = {
      // Case does not matter; the name comes back as the directory holds it.
      {"A.BIN", {"a.bin"}, {1}},
      {"c.bin", {"C.BIN"}, {3}},
      {"?.BIN", {"C.BIN", "a.bin", "b.bin"}, {3, 1, 2}},
      {"*.TXT", {"notes.txt"}, {0}},
      {"read_only.bin", {"read_only.bin"}, {2}},
      // Hidden and system files and directories never match, by name either.
      {"hidden.bin", {}, {}},
      {"system.bin", {}, {}},
      {"sub.bin", {}, {}},
      {"s*", {}, {}},
      {"*", {"C.BIN", "a.bin", "archived.bin", "b.bin", "notes.txt", "read_only.bin"}, {}},
      {"sub.bin\\*", {"inner.bin"}, {5}},
      {"sub.bin/inner.BIN", {"inner.bin"}, {5}},
      {"missing*", {}, {}},
  };
  for (const Case& c : cases) {
    Found found = search(root + c.pattern);
    std::vector<std::pair<std::string, std::uint64_t>> pairs;
    for (std::size_t i = 0; i < found.names.size(); ++i)
      pairs.emplace_back(found.names[i], found.sizes[i]);
    std::sort(pairs.begin(), pairs.end());
    std::vector<std::string> names;
    for (const auto& pair : pairs) names.push_back(pair.first);
    EXPECT_EQ(names, c.names) << c.pattern;
    if (!c.sizes.empty()) {
      std::vector<std::uint64_t> sizes;
      for (const auto& pair : pairs) sizes.push_back(pair.second);
      EXPECT_EQ(sizes, c.sizes) << c.pattern;
    }
  }
}

TEST_F(FileSearchWin32, SizeBeyond4GiB) {
  std::string path = dir.write("big.dat", "");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  size.QuadPart = 0x140000010LL;
  ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file));
  CloseHandle(file);
  Found found = search(root + "*.dat");
  ASSERT_EQ(found.names, std::vector<std::string>{"big.dat"});
  EXPECT_EQ(found.sizes[0], 0x140000010u);
}

// The record may be closed at any point, also after a failed start.
TEST_F(FileSearchWin32, CloseAfterEveryResult) {
  SearchRecord none;
  EXPECT_NE(find_first((root + "missing*").c_str(), &none), 0);
  EXPECT_NE(find_next(&none), 0);
  find_close(&none);
  find_close(&none);
  SearchRecord some;
  ASSERT_EQ(find_first((root + "*.bin").c_str(), &some), 0);
  find_close(&some);
  EXPECT_NE(find_next(&some), 0);
}

// Patterns are UTF-8: no byte of a character beyond ASCII is a backslash,
// so 表, whose CP932 form ends in 5Ch, ends no directory part.
TEST(DirectoryPartWin32, EndsAtTheLastBackslashColonOrSlash) {
  struct Case {
    const char* pattern;
    std::size_t length;
  };
  const Case cases[] = {
      {"DATA?.BIN", 0}, {"\\DATA.BIN", 1}, {"A:DATA?.BIN", 2}, {"C:\\TMP\\DATA?.BIN", 7},
      {"sub/x.bin", 4}, {"a\\b/c", 4},     {"a/b\\c", 4},      {"x:", 2},
      {"dir\\", 4},     {"表\\*.bin", 4},  {"表.bin", 0},      {"a\\表", 2},
      {"表", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(directory_part_length(c.pattern), c.length) << c.pattern;
}

}  // namespace
