// The two dump buffers of both drivers: the sizes asked for, the series of
// smaller requests after refusals, the end when nothing is granted, and the
// dump at the small chunk sizes that refusals lead to.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "dump_file.h"
#include "dump_stdin.h"
#include "fake_platform.h"
#include "settings.h"
#include "text.h"

namespace {

struct Sizes {
  int guides;
  int pc98;
  int reserve;      // bytes of output buffer per line
  int chunk_lines;  // lines per chunk before any refusal
  int smallest;     // last count of the file dump's series falling by 5
  const char* name;
};

const Sizes all_sizes[] = {
    {0, 0, 80, 818, 3, "no options"},
    {0, 1, 88, 743, 3, "/N"},
    {1, 0, 96, 681, 1, "/H"},
    {1, 1, 104, 629, 4, "/H /N"},
};

void set_options(const Sizes& sizes) {
  opt_guides = sizes.guides;
  opt_pc98 = sizes.pc98;
}

// Output buffer asked for at `lines` lines: the reserve per line, unless a
// chunk of that many lines could need more: every line at its longest (80
// bytes, 88 under /N) and, under /H, a 160-byte column header block before
// each started group of 16 lines.
std::size_t output_size(const Sizes& sizes, int lines) {
  std::size_t reserved = static_cast<std::size_t>(lines) * sizes.reserve;
  std::size_t worst = static_cast<std::size_t>(lines) * (sizes.pc98 ? 88 : 80) +
                      (sizes.guides ? 160 * ((static_cast<std::size_t>(lines) + 15) / 16) : 0);
  return reserved > worst ? reserved : worst;
}

std::size_t data_size(int lines) {
  return static_cast<std::size_t>(lines) * 16 + 1;
}

const char file_name[] = "f.bin";

int run_file_dump(const std::string& bytes) {
  fake().files[file_name] = FakeFile{bytes};
  auto last = static_cast<std::int32_t>(bytes.size() - 1);
  return run_guarded([&] { dump_file(file_name, 0, last, last); });
}

int run_stdin_dump(const std::string& bytes) {
  fake().stdin_bytes = bytes;
  return run_guarded([] { dump_stdin(); });
}

// Bytes whose every dump line has the longest length there is: a 2-byte
// character straddles each line end, and under /N every character is a
// PC-98 half-width one that gets its extra space.
std::string longest_lines(std::size_t size, bool pc98) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    std::size_t k = i % 16;
    if (pc98) {
      data[i] = static_cast<char>(k % 2 == 1 ? 0x85 : 0x40);
    } else {
      data[i] = static_cast<char>(0x88);
    }
  }
  data[0] = 'A';  // shifts the pairs by one, so each line ends on a lead byte
  return data;
}

class DumpBuffersTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_fake(); }
  void TearDown() override { reset_fake(); }
};

TEST_F(DumpBuffersTest, AskForTheStartingSizesFirst) {
  for (const Sizes& sizes : all_sizes) {
    for (bool file : {true, false}) {
      reset_fake();
      set_options(sizes);
      EXPECT_EQ(file ? run_file_dump("x") : run_stdin_dump("x"), -1) << sizes.name;
      std::vector<std::size_t> expected = {
          static_cast<std::size_t>(sizes.chunk_lines) * sizes.reserve,
          data_size(sizes.chunk_lines)};
      EXPECT_EQ(fake().allocations, expected) << sizes.name << (file ? " file" : " stdin");
      EXPECT_TRUE(fake().live_blocks.empty()) << sizes.name;
    }
  }
}

// Every request refused: the counts tried fall by 5 for a file, by 1 for
// standard input, down to the last positive count; then the run ends
// before anything of the dump is written and holds no block.
TEST_F(DumpBuffersTest, RefusedAtEveryCountEndsWithExitCode3) {
  for (const Sizes& sizes : all_sizes) {
    for (bool file : {true, false}) {
      reset_fake();
      set_options(sizes);
      fake().refuse_allocation = [](std::size_t, std::size_t) { return true; };
      int code = file ? run_file_dump("some bytes") : run_stdin_dump("some bytes");
      std::string what = std::string(sizes.name) + (file ? " file" : " stdin");

      EXPECT_EQ(code, 3) << what;
      EXPECT_EQ(fake().stderr_text, sjis("メモリが足りません。")) << what;
      EXPECT_EQ(fake().stdout_all, "") << what;
      EXPECT_TRUE(fake().live_blocks.empty()) << what;
      EXPECT_EQ(fake().open_streams, 0) << what;
      EXPECT_TRUE(fake().stdin_reads.empty()) << what;

      int step = file ? 5 : 1;
      std::vector<std::size_t> expected;
      for (int lines = sizes.chunk_lines; lines > 0; lines -= step)
        expected.push_back(output_size(sizes, lines));
      EXPECT_EQ(fake().allocations, expected) << what;
      int last_tried = file ? sizes.smallest : 1;
      EXPECT_EQ(fake().allocations.back(), output_size(sizes, last_tried)) << what;
    }
  }
}

// A refused data buffer gives the output buffer back before both are asked
// for anew, one step smaller.
TEST_F(DumpBuffersTest, RefusedDataBufferReleasesTheOutputBuffer) {
  const Sizes& sizes = all_sizes[0];
  for (bool file : {true, false}) {
    reset_fake();
    // Data buffers are the only requests of an odd size.
    fake().refuse_allocation = [](std::size_t, std::size_t size) { return size % 2 == 1; };
    EXPECT_EQ(file ? run_file_dump("x") : run_stdin_dump("x"), 3);
    EXPECT_TRUE(fake().live_blocks.empty());
    std::vector<std::size_t> expected;
    for (int lines = sizes.chunk_lines; lines > 0; lines -= file ? 5 : 1) {
      expected.push_back(output_size(sizes, lines));
      expected.push_back(data_size(lines));
    }
    EXPECT_EQ(fake().allocations, expected) << (file ? "file" : "stdin");
  }

  // Granted at last: the dump runs at that count and gives both back.
  reset_fake();
  fake().refuse_allocation = [](std::size_t index, std::size_t size) {
    return size % 2 == 1 && index < 6;
  };
  EXPECT_EQ(run_file_dump("x"), -1);
  ASSERT_EQ(fake().allocations.size(), 8u);
  EXPECT_EQ(fake().allocations[6], output_size(sizes, 818 - 15));
  EXPECT_EQ(fake().allocations[7], data_size(818 - 15));
  EXPECT_TRUE(fake().live_blocks.empty());
}

// The dump text must not depend on the chunk size. At small counts under
// /H a chunk needs more than the reserve per line (room for a column header
// block per 16 lines); the fake grants exactly the size asked for, so in the
// sanitizer build any overrun of the output buffer fails here.
TEST_F(DumpBuffersTest, SmallChunkSizesGiveTheSameDump) {
  struct Case {
    const Sizes& sizes;
    bool file;
    std::vector<int> counts;
  };
  const Case cases[] = {
      {all_sizes[2], false, {1, 2, 5, 9, 10, 16, 17, 18, 19, 20, 33}},
      {all_sizes[3], false, {1, 3, 9, 17, 19, 20}},
      {all_sizes[0], false, {1, 2, 17}},
      {all_sizes[1], false, {1, 19}},
      {all_sizes[2], true, {1, 6, 11, 16, 21}},
      {all_sizes[3], true, {4, 9, 14, 19}},
      {all_sizes[0], true, {3, 8}},
      {all_sizes[1], true, {3}},
  };
  for (const Case& c : cases) {
    const std::string input = longest_lines(0x2345, c.sizes.pc98);
    reset_fake();
    set_options(c.sizes);
    ASSERT_EQ(c.file ? run_file_dump(input) : run_stdin_dump(input), -1);
    const std::string reference = fake().stdout_raw;

    for (int count : c.counts) {
      std::string what = std::string(c.sizes.name) + (c.file ? " file, " : " stdin, ") +
                         std::to_string(count) + " lines";
      reset_fake();
      set_options(c.sizes);
      // Each refused output buffer lowers the count by one step.
      std::size_t refusals =
          static_cast<std::size_t>(c.sizes.chunk_lines - count) / (c.file ? 5 : 1);
      fake().refuse_allocation = [refusals](std::size_t index, std::size_t) {
        return index < refusals;
      };
      ASSERT_EQ(c.file ? run_file_dump(input) : run_stdin_dump(input), -1) << what;
      ASSERT_EQ(fake().allocations.size(), refusals + 2) << what;
      EXPECT_EQ(fake().allocations[refusals], output_size(c.sizes, count)) << what;
      EXPECT_EQ(fake().allocations[refusals + 1], data_size(count)) << what;
      EXPECT_TRUE(fake().stdout_raw == reference) << what;
      EXPECT_TRUE(fake().live_blocks.empty()) << what;
    }
  }
}

// In colour a line can take 261 bytes (a sequence before each of 16 hex
// pairs and 17 cells of the longest line, two resets), 277 reserved under
// /H; the buffer holds 16 bytes more, which the colouring may write behind
// its text. Fewer lines go in a chunk, and every write stays within FFFFh
// bytes, at the starting size and at the small ones that refusals lead to.
TEST_F(DumpBuffersTest, ColourReservesItsLongerLines) {
  const struct {
    int guides;
    std::size_t reserve;
    int chunk_lines;
  } rows[] = {{0, 261, 250}, {1, 277, 235}};
  // Every byte a colour other than its neighbours', a character across
  // every line end.
  std::string input;
  for (int i = 0; i < 0x9000; ++i) input += "\x00\x01A\x80"[i % 4];
  for (std::size_t i = 15; i < input.size(); i += 16) input[i] = '\x88';
  for (const auto& row : rows) {
    for (int small : {0, 1}) {
      for (bool file : {true, false}) {
        // Down to 5 lines a chunk.
        const int step = file ? 5 : 1;
        const int refusals = small ? (row.chunk_lines - 5) / step : 0;
        reset_fake();
        opt_guides = row.guides;
        colour_dump = true;
        fake().refuse_allocation = [refusals](std::size_t index, std::size_t) {
          return index < static_cast<std::size_t>(refusals);
        };
        ASSERT_EQ(file ? run_file_dump(input) : run_stdin_dump(input), -1);
        const int lines = row.chunk_lines - refusals * step;
        const std::size_t reserved = static_cast<std::size_t>(lines) * row.reserve;
        const std::size_t worst =
            static_cast<std::size_t>(lines) * 261 +
            (row.guides ? 160 * ((static_cast<std::size_t>(lines) + 15) / 16) : 0);
        EXPECT_EQ(fake().allocations[static_cast<std::size_t>(refusals)],
                  (reserved > worst ? reserved : worst) + 16);
        for (std::size_t size : fake().raw_writes) EXPECT_LE(size, 0xFFFFu);
        EXPECT_TRUE(fake().live_blocks.empty());
      }
    }
  }
}

// In EUC-JP and UTF-8 a line takes up to 82 bytes: a character of four
// bytes that begins at the line's last byte shows three more positions
// behind it. The reserve is exactly that, 98 under /H; every line at its
// longest still goes out in writes of FFFFh bytes at most, the same text
// at the small chunk sizes that refusals lead to (the fake grants exactly
// what is asked for, so the sanitizers catch a write behind the buffer).
TEST_F(DumpBuffersTest, EncodingsReserveTheirLongestLines) {
  const struct {
    Encoding encoding;
    const char* crossing;  // begins at each line's last byte
  } encodings[] = {{Encoding::utf8, "\xF0\x9F\x98\x80"}, {Encoding::euc_jp, "\x8F\xB0\xA9"}};
  const struct {
    int guides;
    std::size_t reserve;
    int chunk_lines;
  } rows[] = {{0, 82, 798}, {1, 98, 667}};
  for (const auto& e : encodings) {
    std::string input(0x9000, 'a');
    for (std::size_t i = 15; i + 4 <= input.size(); i += 16)
      input.replace(i, std::strlen(e.crossing), e.crossing);
    for (const auto& row : rows) {
      for (bool file : {true, false}) {
        std::string reference;
        for (int count : {row.chunk_lines, 1, 6, 17}) {
          const int step = file ? 5 : 1;
          const int refusals = (row.chunk_lines - count) / step;
          const int lines = row.chunk_lines - refusals * step;
          const std::string what = std::to_string(row.guides) + (file ? " file " : " stdin ") +
                                   std::to_string(lines) + " lines";
          reset_fake();
          opt_guides = row.guides;
          opt_encoding = e.encoding;
          fake().refuse_allocation = [refusals](std::size_t index, std::size_t) {
            return index < static_cast<std::size_t>(refusals);
          };
          ASSERT_EQ(file ? run_file_dump(input) : run_stdin_dump(input), -1) << what;
          const std::size_t reserved = static_cast<std::size_t>(lines) * row.reserve;
          const std::size_t worst =
              static_cast<std::size_t>(lines) * 82 +
              (row.guides ? 160 * ((static_cast<std::size_t>(lines) + 15) / 16) : 0);
          EXPECT_EQ(fake().allocations[static_cast<std::size_t>(refusals)],
                    reserved > worst ? reserved : worst)
              << what;
          for (std::size_t size : fake().raw_writes) EXPECT_LE(size, 0xFFFFu) << what;
          if (reference.empty()) reference = fake().stdout_raw;
          EXPECT_TRUE(fake().stdout_raw == reference) << what;
          EXPECT_TRUE(fake().live_blocks.empty()) << what;
        }
      }
    }
  }
}

// Under auto the buffers hold the longer lines of both choices (82 bytes,
// 88 under /N, and 16 more under /H; three look-ahead bytes), and the
// sample block of 64 KiB follows them; a refused
// sample block ends the run before anything of the dump is written.
TEST_F(DumpBuffersTest, UnderAutoTheSampleBlockFollowsTheBuffers) {
  struct Case {
    int guides, pc98;
    std::size_t output, data;
  };
  const Case cases[] = {
      {0, 0, 798 * 82, 798 * 16 + 3},
      {0, 1, 743 * 88, 743 * 16 + 3},
      {1, 0, 667 * 98, 667 * 16 + 3},
      {1, 1, 629 * 104, 629 * 16 + 3},
  };
  for (const Case& c : cases) {
    for (bool file : {true, false}) {
      const std::string what =
          std::to_string(c.guides) + std::to_string(c.pc98) + (file ? " file" : " stdin");
      reset_fake();
      opt_guides = c.guides;
      opt_pc98 = c.pc98;
      opt_encoding = Encoding::automatic;
      EXPECT_EQ(file ? run_file_dump("x") : run_stdin_dump("x"), -1) << what;
      EXPECT_EQ(fake().allocations, (std::vector<std::size_t>{c.output, c.data, 65536})) << what;
      EXPECT_TRUE(fake().live_blocks.empty()) << what;

      reset_fake();
      opt_guides = c.guides;
      opt_pc98 = c.pc98;
      opt_encoding = Encoding::automatic;
      fake().refuse_allocation = [](std::size_t, std::size_t size) { return size == 65536; };
      EXPECT_EQ(file ? run_file_dump("x") : run_stdin_dump("x"), 3) << what;
      EXPECT_EQ(fake().allocations.size(), 3u) << what;
      EXPECT_EQ(fake().stderr_text, sjis("メモリが足りません。")) << what;
      EXPECT_EQ(fake().stdout_all, "") << what;
      EXPECT_TRUE(fake().live_blocks.empty()) << what;
      EXPECT_EQ(fake().open_streams, 0) << what;
      EXPECT_TRUE(fake().stdin_reads.empty() && fake().stream_reads.empty()) << what;
    }
  }
}

}  // namespace
