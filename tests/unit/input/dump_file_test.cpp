// The file dump on the fake platform: the one positioning and the reads of
// each range, the stream buffer requests, a file that cannot be opened, and
// reads that come back short inside the range.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "dump_file.h"
#include "expected_dump.h"
#include "fake_platform.h"
#include "settings.h"
#include "text.h"

namespace {

const char file_name[] = "data/f.bin";

class DumpFileTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_fake(); }
  void TearDown() override { reset_fake(); }

  int dump(const std::string& bytes, std::int32_t start, std::int32_t end) {
    fake().files[file_name] = FakeFile{bytes};
    auto last = static_cast<std::int32_t>(bytes.size() - 1);
    return run_guarded([&] { dump_file(file_name, start, end, last); });
  }

  void expect_released() {
    EXPECT_TRUE(fake().live_blocks.empty());
    EXPECT_EQ(fake().open_streams, 0);
  }
};

TEST_F(DumpFileTest, PositionsOnceAndReadsEachByteOnce) {
  struct Case {
    int guides;
    std::int32_t start, end;
    std::vector<std::size_t> reads;
  };
  const std::int32_t long_end = 0x10 + 16 * (2 + 818 * 2 + 7) - 1;  // 2 full chunks and 7 lines
  const Case cases[] = {
      {0, 5, 9, {17}},
      {0, 0x1234, 0x1234, {17}},
      {0, 0, 0x1F, {17, 16}},
      {0, 8, 0x17, {17, 16}},
      {0, 0xA, 0x25, {17, 16, 16}},
      {0, 0, 0x333F, {17, 13088, 16}},
      {0, 0, 0x334F, {17, 13088, 16, 16}},
      {0, 0x13, long_end, {17, 13088, 13088, 112, 16}},
      {1, 0, 0x333F, {17, 10896, 16 * 137, 16}},
  };
  const std::string data = expected::printable_bytes(0x8000);
  for (const Case& c : cases) {
    reset_fake();
    opt_guides = c.guides;
    EXPECT_EQ(dump(data, c.start, c.end), -1);
    std::string what = std::to_string(c.start) + " to " + std::to_string(c.end);
    EXPECT_EQ(fake().seeks, std::vector<std::uint64_t>{std::uint64_t(c.start & ~15)}) << what;
    EXPECT_EQ(fake().stream_reads, c.reads) << what;
    // The lines from the first to the last, and the byte after them.
    std::size_t lines = static_cast<std::size_t>((c.end >> 4) - (c.start >> 4) + 1);
    std::size_t read = std::accumulate(c.reads.begin(), c.reads.end(), std::size_t{0});
    EXPECT_EQ(read, lines == 1 ? 17 : 16 * lines + 1) << what;
    expect_released();
  }
}

// Past 65535 full chunks the counts must not wrap: a chunk of one line,
// after the refusals, over a range of more than 65536 lines.
TEST_F(DumpFileTest, CountsChunksBeyond16Bits) {
  opt_guides = 1;
  fake().refuse_allocation = [](std::size_t index, std::size_t) { return index < 136; };
  const std::string data(70000 * 16 + 5, 'x');
  EXPECT_EQ(dump(data, 0, static_cast<std::int32_t>(data.size() - 1)), -1);
  EXPECT_EQ(fake().allocations[136], 240u);  // one line and one column header block
  ASSERT_EQ(fake().stream_reads.size(), 70001u);
  EXPECT_EQ(fake().stream_reads.front(), 17u);
  EXPECT_EQ(fake().stream_reads.back(), 16u);
  std::size_t read =
      std::accumulate(fake().stream_reads.begin(), fake().stream_reads.end(), std::size_t{0});
  EXPECT_EQ(read, 70001u * 16 + 1);
}

TEST_F(DumpFileTest, AsksForSmallerStreamBuffersDownTo1023) {
  std::vector<std::size_t> series;
  for (std::size_t size = 32767; size > 1023; size -= 1024) series.push_back(size);
  series.push_back(1023);
  ASSERT_EQ(series.size(), 32u);
  ASSERT_EQ(series.back(), 1023u);
  const std::string data = expected::printable_bytes(0x40);

  // Every size refused: the stream keeps its own buffering and the dump
  // goes on as ever.
  fake().refuse_stream_buffer = [](std::size_t) { return true; };
  EXPECT_EQ(dump(data, 0, 0x3F), -1);
  EXPECT_EQ(fake().stream_buffer_requests, series);
  EXPECT_EQ(expected::after_file_header(fake().stdout_raw),
            expected::lines(data, 0, 0x3F) + expected::separator_text);

  reset_fake();
  fake().refuse_stream_buffer = [](std::size_t size) { return size > 20000; };
  EXPECT_EQ(dump(data, 0, 0x3F), -1);
  EXPECT_EQ(fake().stream_buffer_requests,
            std::vector<std::size_t>(series.begin(), series.begin() + 14));
  EXPECT_EQ(fake().stream_buffer_requests.back(), 19455u);

  reset_fake();
  EXPECT_EQ(dump(data, 0, 0x3F), -1);
  EXPECT_EQ(fake().stream_buffer_requests, std::vector<std::size_t>{32767});
}

// A file that cannot be opened ends the run with exit code 1; one that
// cannot be opened for want of memory with exit code 3, as the buffers do.
TEST_F(DumpFileTest, FileThatCannotBeOpenedEndsTheRun) {
  struct Case {
    bool can_open;
    bool open_needs_memory;
    int exit_code;
    const char* message;
  };
  const Case cases[] = {
      {false, false, 1, "data/f.bin がみつかりません。"},
      {true, true, 3, "メモリが足りません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exit_code);
    reset_fake();
    fake().files[file_name] = FakeFile{"abc", c.can_open, c.open_needs_memory};
    int code = run_guarded([] { dump_file(file_name, 0, 2, 2); });
    EXPECT_EQ(code, c.exit_code);
    EXPECT_EQ(fake().stderr_text, sjis(c.message));
    EXPECT_EQ(fake().stdout_all, "");  // no file header block
    EXPECT_EQ(fake().allocations.size(), 2u);
    EXPECT_TRUE(fake().stream_reads.empty());
    expect_released();
  }
}

// A read inside the range that delivers fewer bytes than asked (the file
// shrank, an I/O error): what arrived is shown, nothing else; the dump is
// closed with its separator and the run ends with exit code 1.
TEST_F(DumpFileTest, ShortReadInsideTheRangeShowsWhatArrived) {
  struct Case {
    const char* what;
    int guides;
    std::int32_t start, end;
    std::size_t cut_read;    // index of the read that comes back short
    std::size_t delivered;   // what it delivers
    std::int32_t shown_end;  // last byte shown; -1: none
  };
  const Case cases[] = {
      {"full chunk", 0, 0, 0x333F, 1, 100, 0x10 + 100},
      {"full chunk, nothing", 0, 0, 0x333F, 1, 0, 0x10},
      {"full chunk, whole lines", 0, 0, 0x333F, 1, 16 * 5 - 1, 0x10 + 16 * 5 - 1},
      {"full chunk, guide line", 1, 0, 0x333F, 1, 0xF0, 0x100},
      {"second chunk", 0, 0, 0x7000, 2, 33, 0x3330 + 33},
      {"shorter chunk", 0, 0, 0x334F, 2, 0, 0x3330},
      {"last line", 0, 0, 0x1F, 1, 5, 0x15},
      {"first line", 0, 4, 0x2F, 0, 10, 9},
      {"first line, before the range", 0, 5, 0x2F, 0, 5, -1},
      {"first line, look-ahead byte", 0, 4, 0x2F, 0, 16, 15},
      {"range within one line", 0, 3, 12, 0, 8, 7},
  };
  const std::string data = expected::printable_bytes(0x8000);
  for (const Case& c : cases) {
    reset_fake();
    opt_guides = c.guides;
    std::size_t cut = c.cut_read, delivered = c.delivered;
    fake().limit_stream_read = [cut, delivered](std::size_t index, std::size_t asked) {
      return index == cut ? delivered : asked;
    };
    EXPECT_EQ(dump(data, c.start, c.end), 1) << c.what;
    std::string shown;
    if (c.shown_end >= 0) {
      expected::Layout layout;
      layout.guides = c.guides;
      shown = expected::lines(data, c.start, c.shown_end, layout);
    }
    EXPECT_EQ(expected::after_file_header(fake().stdout_raw), shown + expected::separator_text)
        << c.what;
    EXPECT_EQ(fake().stderr_text, sjis("data/f.bin を読み込めませんでした。")) << c.what;
    expect_released();
  }
}

// A stream that cannot be positioned would be read from the wrong offset
// and show bytes under addresses that are not theirs: nothing is read.
TEST_F(DumpFileTest, FailedSeekShowsNothing) {
  fake().refuse_seek = true;
  EXPECT_EQ(dump(expected::printable_bytes(0x200), 0x100, 0x1FF), 1);
  EXPECT_TRUE(fake().stream_reads.empty());
  EXPECT_EQ(expected::after_file_header(fake().stdout_raw), expected::separator_text);
  EXPECT_EQ(fake().stderr_text, sjis("data/f.bin を読み込めませんでした。"));
  expect_released();
}

// The last read may fall short of the line's end when the range ends there:
// the bytes after the range are only look-ahead.
TEST_F(DumpFileTest, ShortReadAfterTheRangeIsNoFault) {
  const std::string data = expected::printable_bytes(0x100);
  fake().limit_stream_read = [](std::size_t index, std::size_t asked) {
    return index == 2 ? 5 : asked;
  };
  EXPECT_EQ(dump(data, 0, 0x25), -1);
  EXPECT_EQ(expected::after_file_header(fake().stdout_raw),
            expected::lines(data, 0, 0x25) + expected::separator_text);
  EXPECT_EQ(fake().stderr_text, "");
}

// No input byte follows a file's last byte; the slot behind it is 00h, not
// what an earlier read left there. Under /J this shows: a last byte 41h
// followed by a JIS byte would be taken as a cut pair and shown as ".".
TEST_F(DumpFileTest, SlotAfterTheLastByteHolds00h) {
  opt_jis = 1;
  std::string data(0x25, 'B');  // the first read leaves "B" in every slot
  for (int i = 0x20; i < 0x24; ++i) data[i] = static_cast<char>(0x80);
  data[0x24] = 'A';
  EXPECT_EQ(dump(data, 0x10, 0x24), -1);
  std::string last_line = expected::line(0x20, data.substr(0x20), 0, 4, "....A");
  std::string out = fake().stdout_raw;
  std::string tail = last_line + expected::separator_text;
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

// ---- --encoding=auto -------------------------------------------------------------

// The range is sampled from its first byte (not its first line's), 64 KiB
// at most, and then read again from its first line for the dump.
TEST_F(DumpFileTest, UnderAutoTheRangeIsSampledThenReadAgain) {
  struct Case {
    std::int32_t start, end;
    std::size_t sample;
  };
  const Case cases[] = {
      {5, 9, 5},
      {0x13, 0x1B7, 0x1A5},
      {0x13, 0x10012, 0x10000},
      {0x13, 0x20000, 0x10000},
      {0x10000, 0x2FFFF, 0x10000},
  };
  const std::string data = expected::printable_bytes(0x30000);
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.start) + " to " + std::to_string(c.end);
    reset_fake();
    opt_encoding = Encoding::automatic;
    EXPECT_EQ(dump(data, c.start, c.end), -1) << what;
    EXPECT_EQ(fake().seeks,
              (std::vector<std::uint64_t>{std::uint64_t(c.start), std::uint64_t(c.start & ~15)}))
        << what;
    ASSERT_FALSE(fake().stream_reads.empty());
    EXPECT_EQ(fake().stream_reads[0], c.sample) << what;
    EXPECT_TRUE(fake().stdout_raw == expected::dump_of(file_name, data, c.start, c.end)) << what;
    EXPECT_EQ(fake().stderr_text, "") << what;
    expect_released();
  }
}

// A sample that comes back short (the file shrank, an I/O error) chooses
// from the bytes that arrived; the dump shows none past them, is closed
// with its separator, and the run ends with exit code 1.
TEST_F(DumpFileTest, UnderAutoAShortSampleEndsWhatIsShown) {
  const std::string text = expected::printable_bytes(0x200);
  // 日本語 in UTF-8, then bytes that no UTF-8 or EUC-JP text holds.
  const std::string japanese = "日本語" + std::string(0x40, '\xFF');
  const std::string japanese_column = sjis("日") + " " + sjis("本") + " " + sjis("語") + " ";
  struct Case {
    const char* what;
    const std::string& data;
    std::int32_t start, end;
    std::size_t delivered;    // by the sample's read
    std::int32_t shown_end;   // -1: nothing
    std::string last_column;  // of the line of shown_end; empty: single bytes
  };
  const Case cases[] = {
      {"part of the range", text, 0x13, 0x1B7, 10, 0x1C, ""},
      {"nothing", text, 0x13, 0x1B7, 0, -1, ""},
      {"within one line", text, 5, 9, 3, 7, ""},
      {"UTF-8 so far", japanese, 0, 0x3F, 9, 8, japanese_column},
  };
  for (const Case& c : cases) {
    reset_fake();
    opt_encoding = Encoding::automatic;
    const std::size_t delivered = c.delivered;
    fake().limit_stream_read = [delivered](std::size_t index, std::size_t asked) {
      return index == 0 ? delivered : asked;
    };
    EXPECT_EQ(dump(c.data, c.start, c.end), 1) << c.what;
    std::string shown;
    if (c.shown_end >= 0) {
      expected::Layout layout;
      if (!c.last_column.empty()) layout.columns[c.shown_end & ~15] = c.last_column;
      shown = expected::lines(c.data, c.start, c.shown_end, layout);
    }
    EXPECT_EQ(expected::after_file_header(fake().stdout_raw), shown + expected::separator_text)
        << c.what;
    EXPECT_EQ(fake().stderr_text, sjis("data/f.bin を読み込めませんでした。")) << c.what;
    expect_released();
  }
}

}  // namespace
