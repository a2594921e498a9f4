// The standard-input dump on the fake platform: the sizes of its reads, one
// write per chunk, and the slot after the last byte of the input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dump_stdin.h"
#include "expected_dump.h"
#include "fake_platform.h"
#include "settings.h"

namespace {

class DumpStdinTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_fake(); }
  void TearDown() override { reset_fake(); }

  int dump(const std::string& bytes) {
    fake().stdin_bytes = bytes;
    return run_guarded([] { dump_stdin(); });
  }
};

// The first read takes a chunk and its look-ahead byte, every later one a
// chunk; the first read that comes back short is the last.
TEST_F(DumpStdinTest, ReadsChunksUntilOneComesBackShort) {
  struct Case {
    int guides, pc98;
    std::size_t size;
    std::vector<std::size_t> reads;
  };
  const Case cases[] = {
      {0, 0, 0, {13089}},
      {0, 0, 13088, {13089}},
      {0, 0, 13089, {13089, 13088}},
      {0, 0, 13094, {13089, 13088}},
      {0, 0, 13089 + 13088, {13089, 13088, 13088}},
      {0, 1, 11889, {11889, 11888}},
      {1, 0, 10897, {10897, 10896}},
      {1, 1, 100, {10065}},
  };
  for (const Case& c : cases) {
    reset_fake();
    opt_guides = c.guides;
    opt_pc98 = c.pc98;
    EXPECT_EQ(dump(expected::printable_bytes(c.size)), -1);
    EXPECT_EQ(fake().stdin_reads, c.reads) << c.size << " bytes";
    EXPECT_TRUE(fake().live_blocks.empty());
  }
}

TEST_F(DumpStdinTest, WritesEachChunkAtOnce) {
  const std::string data = expected::printable_bytes(13089 + 40);
  EXPECT_EQ(dump(data), -1);
  // Column header block; a chunk of 818 lines; the 2 whole lines of the
  // last read; the last line of 9 bytes; the separator.
  std::vector<std::size_t> expected = {81, 79, 818 * 79, 2 * 79, 60 + 9 + 3, 79};
  EXPECT_EQ(fake().raw_writes, expected);
  EXPECT_EQ(fake().stdout_raw,
            expected::column_header() + expected::lines(data, 0, 13128) + expected::separator_text);
}

// No input byte follows the last one; the slot behind it is 00h, not what
// the first read left there. Under /J this shows: a last byte 41h followed
// by a JIS byte would be taken as a cut pair and shown as ".".
TEST_F(DumpStdinTest, SlotAfterTheLastByteHolds00h) {
  opt_jis = 1;
  // The first read fills the buffer with "B" and ends on 80h, the
  // look-ahead byte; the second read brings the final "A" behind it.
  std::string data(13088, 'B');
  data += '\x80';
  data += 'A';
  EXPECT_EQ(dump(data), -1);
  std::string tail =
      expected::line(0x3320, data.substr(0x3320), 0, 1, ".A") + expected::separator_text;
  const std::string& out = fake().stdout_raw;
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

// Under auto the first 64 KiB of the input are read before the first line
// is rendered, and dumped as they were read, the rest behind them.
TEST_F(DumpStdinTest, UnderAutoTheSampleIsReadFirstAndDumped) {
  const std::size_t chunk = 798 * 16;  // the chunk of UTF-8, and of auto
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, chunk + 2, chunk + 3, std::size_t{65535},
        std::size_t{65536}, std::size_t{65537}, 65536 + 2 * chunk + 7, std::size_t{200000}}) {
    reset_fake();
    opt_encoding = Encoding::automatic;
    std::size_t written_at_first_read = 1;
    fake().limit_stdin_read = [&written_at_first_read](std::size_t index, std::size_t asked) {
      if (index == 0) written_at_first_read = fake().stdout_raw.size();
      return asked;
    };
    const std::string data = expected::printable_bytes(size);
    EXPECT_EQ(dump(data), -1) << size;
    ASSERT_FALSE(fake().stdin_reads.empty());
    EXPECT_EQ(fake().stdin_reads[0], 65536u) << size;
    EXPECT_EQ(written_at_first_read, expected::column_header().size()) << size;
    EXPECT_TRUE(fake().stdout_raw == expected::stdin_dump(data)) << size;
    EXPECT_TRUE(fake().live_blocks.empty());
  }
}

}  // namespace
