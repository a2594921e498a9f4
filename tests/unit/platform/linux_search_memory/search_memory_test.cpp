// The Linux file search with an allocator that can refuse any request: this
// test binary builds the Linux layer with its own allocate_block and
// release_block, so that every block the search asks for can be refused in
// turn. A refusal must end the search with search_no_memory after a prefix
// of the matches of an undisturbed search, and nothing may stay held once
// the search is closed. The file stream's record comes from the same call:
// a refusal of it is a want of memory, not a file that cannot be opened.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform.h"
#include "program.h"

namespace {

struct Allocator {
  std::size_t requests = 0;
  std::function<bool(std::size_t index)> refuse;
  std::map<void*, std::size_t> live;
};

Allocator allocator;

}  // namespace

void* allocate_block(std::size_t size) {
  std::size_t index = allocator.requests++;
  if (allocator.refuse && allocator.refuse(index)) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  allocator.live[block] = size;
  return block;
}

void release_block(void* block) {
  if (block == nullptr) return;
  allocator.live.erase(block);
  std::free(block);
}

namespace {

struct Searched {
  std::vector<std::string> names;
  int last_result = search_none;  // what ended the search
  std::size_t requests = 0;
  bool held_nothing_after_close = false;
};

Searched search(const std::string& pattern, const std::function<bool(std::size_t)>& refuse) {
  allocator = Allocator{};
  allocator.refuse = refuse;
  Searched searched;
  SearchRecord record;
  int result = find_first(pattern.c_str(), &record);
  for (; result == search_match; result = find_next(&record))
    searched.names.emplace_back(record.name);
  find_close(&record);
  searched.last_result = result;
  searched.requests = allocator.requests;
  searched.held_nothing_after_close = allocator.live.empty();
  return searched;
}

// Names longer than the search's first blocks hold, and more of them, so
// that the list, the offsets and the path each grow during the search;
// the last match's name is the longest, so the path grows in find_next too.
class SearchMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir((dir.path() + "/sub").c_str(), 0755), 0);
    for (int i = 0; i < 12; ++i) {
      dir.write(
          "sub/" + std::string(1, static_cast<char>('a' + i)) + std::string(i * 12, 'n') + ".bin",
          "x");
    }
    dir.write("sub/other.txt", "y");
  }

  TempDir dir;
};

TEST_F(SearchMemory, EveryRequestRefusedInTurn) {
  const std::string root = dir.path() + "/sub/";
  const std::string patterns[] = {root + "*.bin", root + "*",
                                  root + "b" + std::string(12, 'n') + ".bin",
                                  root + "l" + std::string(132, 'n') + ".bin"};
  for (const std::string& pattern : patterns) {
    SCOPED_TRACE(pattern.substr(root.size()));
    const Searched undisturbed = search(pattern, nullptr);
    ASSERT_EQ(undisturbed.last_result, search_none);
    ASSERT_FALSE(undisturbed.names.empty());
    EXPECT_TRUE(undisturbed.held_nothing_after_close);
    ASSERT_GT(undisturbed.requests, 2u);
    for (bool from_there_on : {false, true}) {
      for (std::size_t i = 0; i < undisturbed.requests; ++i) {
        SCOPED_TRACE("request " + std::to_string(i) + (from_there_on ? " and later" : ""));
        const Searched refused = search(pattern, [i, from_there_on](std::size_t index) {
          return from_there_on ? index >= i : index == i;
        });
        EXPECT_EQ(refused.last_result, search_no_memory);
        ASSERT_LT(refused.names.size(), undisturbed.names.size());
        EXPECT_TRUE(
            std::equal(refused.names.begin(), refused.names.end(), undisturbed.names.begin()));
        EXPECT_TRUE(refused.held_nothing_after_close);
      }
    }
  }
}

// Descriptors this process holds open, so that one left behind shows.
std::size_t open_descriptors() {
  std::size_t count = 0;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return 0;
  while (readdir(fds) != nullptr) ++count;
  closedir(fds);
  return count;
}

TEST(OpenMemory, RecordRefusedIsNoMemory) {
  TempDir dir;
  const std::string path = dir.write("a.bin", "abc");
  const std::size_t before = open_descriptors();

  allocator = Allocator{};
  allocator.refuse = [](std::size_t) { return true; };
  OpenFailure failure = OpenFailure::cannot_open;
  EXPECT_EQ(open_binary(path.c_str(), &failure), nullptr);
  EXPECT_EQ(failure, OpenFailure::no_memory);
  EXPECT_EQ(open_descriptors(), before);  // the file's descriptor is closed again

  allocator = Allocator{};
  FileStream* stream = open_binary(path.c_str(), &failure);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(allocator.live.size(), 1u);
  close_stream(stream);
  EXPECT_TRUE(allocator.live.empty());
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
