// The whole file dump of arbitrary data over an arbitrary range, at
// arbitrary chunk sizes (refused allocations bring chunk_lines down) and
// with at most one read cut short. Input: a settings byte, a chunk cap, the
// start and end (16 bits each, fitted to the file), the read to cut and
// what it delivers, then the file's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dump_buffers.h"
#include "dump_file.h"
#include "encoding_sample.h"
#include "expected_dump.h"
#include "fake_platform.h"
#include "fuzz_checks.h"
#include "settings.h"
#include "text.h"

namespace {

const char path[] = "data/f.bin";

struct Case {
  int chunk_cap;  // 0: none; else output buffers for more lines are refused
  std::int32_t start, end, last;
  int cut_read;           // -1: none
  unsigned cut_fraction;  // the cut read delivers asked * fraction / 256
  std::string bytes;
};

bool read_case(const std::uint8_t* input, std::size_t size, Case& c) {
  if (size < 10) return false;
  const unsigned settings = input[0];
  opt_guides = settings & 1;
  opt_pc98 = (settings >> 1) & 1;
  opt_jis = (settings >> 2) & 1;
  opt_ascii_only = opt_jis ? 0 : (settings >> 3) & 1;
  opt_no_gaiji = (settings >> 4) & 1;
  static const Encoding encodings[] = {Encoding::shift_jis, Encoding::euc_jp, Encoding::utf8,
                                       Encoding::automatic};
  opt_encoding = encodings[(settings >> 5) & 3];
  if (opt_encoding != Encoding::shift_jis) opt_jis = 0;
  c.chunk_cap = input[1];
  c.bytes.assign(reinterpret_cast<const char*>(input) + 10, size - 10);
  if (c.bytes.empty()) return false;
  const auto file_size = static_cast<std::uint32_t>(c.bytes.size());
  std::uint32_t start = (input[2] | input[3] << 8) % file_size;
  std::uint32_t end = (input[4] | input[5] << 8) % file_size;
  if (start > end) std::swap(start, end);
  c.start = static_cast<std::int32_t>(start);
  c.end = static_cast<std::int32_t>(end);
  c.last = static_cast<std::int32_t>(file_size - 1);
  c.cut_read = input[6] == 0 ? -1 : input[6] - 1;
  c.cut_fraction = input[7];
  return true;
}

// The dump lines from the column header block of the file header on: the
// hex area must show bytes start to `shown_end` of the file, each once and
// in order, with a column header block before every line at a multiple of
// 100h but the first; then the separator closes the dump.
void check_lines(std::string_view text, const Case& c, std::int64_t shown_end) {
  std::size_t at = 0;
  std::int64_t next = c.start;
  bool first_line = true;
  // In EUC-JP and UTF-8 every byte keeps one position: a line's positions
  // past 16 are the spaces at the head of the next. Under auto the dump has
  // chosen its encoding by now.
  const bool encoded = dump_encoding() != Encoding::shift_jis;
  std::size_t carried = 0, positions = 0;
  while (at < text.size() && text.substr(at) != separator_line) {
    const bool guide = take_column_header(text, at);
    std::string_view line = next_line(text, at);
    FUZZ_CHECK(!line.empty(), text.substr(at, 200));
    HexArea area = check_dump_line(line, encoded ? 19 : opt_pc98 ? 25 : 17);
    if (encoded) {
      const std::string_view column = line.substr(60, line.size() - 63);
      FUZZ_CHECK(column.size() >= carried, line);
      FUZZ_CHECK(column.substr(0, carried).find_first_not_of(' ') == std::string_view::npos, line);
      positions += column.size() - carried;
      carried = column.size() > 16 ? column.size() - 16 : 0;
    }
    FUZZ_CHECK(guide == (opt_guides && !first_line && (area.address & 0xFF) == 0), line);
    first_line = false;
    for (int k = 0; k < 16; ++k) {
      if (!(area.shown_mask & (1u << k))) continue;
      FUZZ_CHECK(area.address + k == next, line);
      FUZZ_CHECK(next <= shown_end, line);
      FUZZ_CHECK(area.bytes[k] == static_cast<unsigned char>(c.bytes[next]), line);
      ++next;
    }
  }
  FUZZ_CHECK(next == shown_end + 1, text.substr(0, 200));
  if (encoded && shown_end >= c.start) {
    // The blanks before the range, then one position per byte shown, and
    // none past the range.
    FUZZ_CHECK(positions == static_cast<std::size_t>((c.start & 15) + (shown_end + 1 - c.start)),
               text.substr(0, 200));
    FUZZ_CHECK(carried == 0, text.substr(0, 200));
  }
  FUZZ_CHECK(text.substr(at) == separator_line, text.substr(at, 200));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  reset_fake();
  Case c;
  if (!read_case(input, size, c)) return 0;
  const std::string_view context(reinterpret_cast<const char*>(input),
                                 std::min<std::size_t>(size, 16));

  fake().files[path] = FakeFile{c.bytes};
  if (c.chunk_cap != 0) {
    const std::size_t largest = output_buffer_size(c.chunk_cap);
    // The sample block of auto has no smaller size and is granted.
    fake().refuse_allocation = [largest](std::size_t, std::size_t asked) {
      return asked > largest && asked != encoding_sample_size;
    };
  }
  // The reads follow each other from the first line's address; the last
  // byte that arrives before the cut read ends the shown range. Under auto
  // the sample, from the range's first byte, comes before them.
  const std::uint64_t file_size = c.bytes.size();
  const std::uint64_t line_address = static_cast<std::uint32_t>(c.start) & ~15u;
  const bool sampled = opt_encoding == Encoding::automatic;
  std::uint64_t offset = sampled ? static_cast<std::uint64_t>(c.start) : line_address;
  bool cut_short = false;
  std::int64_t arrived_end = 0;
  const int cut = c.cut_read;
  const unsigned fraction = c.cut_fraction;
  fake().limit_stream_read = [&, cut, fraction](std::size_t index, std::size_t asked) {
    std::size_t limit = static_cast<int>(index) == cut ? asked * fraction / 256 : asked;
    std::uint64_t left = offset < file_size ? file_size - offset : 0;
    std::size_t delivered = static_cast<std::size_t>(std::min<std::uint64_t>({asked, left, limit}));
    if (static_cast<int>(index) == cut && delivered < std::min<std::uint64_t>(asked, left)) {
      cut_short = true;
      arrived_end = static_cast<std::int64_t>(offset + delivered) - 1;
    }
    offset = sampled && index == 0 ? line_address : offset + delivered;
    return limit;
  };

  const int code = run_guarded([&] { dump_file(path, c.start, c.end, c.last); });
  const std::string& out = fake().stdout_raw;
  const std::string& err = fake().stderr_text;
  FUZZ_CHECK(fake().live_blocks.empty() && fake().open_streams == 0, context);
  if (code == 3) {
    // Even the smallest chunk was refused: nothing of the file is shown.
    FUZZ_CHECK(c.chunk_cap != 0 && out.empty(), context);
    FUZZ_CHECK(err == sjis("メモリが足りません。"), context);
    reset_fake();
    return 0;
  }
  const std::string header =
      expected::file_header(path, static_cast<std::uint32_t>(c.start),
                            static_cast<std::uint32_t>(c.end), static_cast<std::uint32_t>(c.last));
  FUZZ_CHECK(out.compare(0, header.size(), header) == 0, out);
  const std::string_view lines = std::string_view(out).substr(header.size());
  if (code == -1) {
    // A read cut short after the range's last byte took only look-ahead.
    FUZZ_CHECK(err.empty(), err);
    FUZZ_CHECK(!cut_short || arrived_end >= c.end, context);
    check_lines(lines, c, c.end);
  } else {
    FUZZ_CHECK(code == 1 && cut_short, context);
    FUZZ_CHECK(err == std::string(path) + sjis(" を読み込めませんでした。"), err);
    FUZZ_CHECK(arrived_end < c.end, context);
    check_lines(lines, c, std::max<std::int64_t>(arrived_end, c.start - 1));
  }
  reset_fake();
  return 0;
}
