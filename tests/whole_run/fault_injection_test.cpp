// Faults injected through the fake platform at every point where each can
// happen: every allocation refused in turn (once, and from there on), the
// search's included, every read of a file or of standard input short or
// failing at every chunk, every raw write failing. Whatever the fault, the run must end with its
// exit code and message, and no byte may be shown that was not read: the addresses and hex digits
// of every dump line are parsed back and compared with the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "arguments.h"
#include "display_options.h"
#include "dump_buffers.h"
#include "dump_file.h"
#include "dump_reader.h"
#include "dump_stdin.h"
#include "encoding_sample.h"
#include "entry.h"
#include "expected_dump.h"
#include "fake_platform.h"
#include "settings.h"
#include "text.h"

namespace {

// Bytes that differ from line to line and chunk to chunk and are never 00h
// (the value the drivers put behind the end of the input): a byte shown from
// a stale buffer slot or from behind the input would not match its address.
std::string pattern_bytes(std::size_t size, unsigned salt) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    data[i] = static_cast<char>(1 + (i * 167 + (i >> 4) * 5 + (i >> 8) * 13 + salt) % 255);
  }
  return data;
}

// ---- Reading a dump back ------------------------------------------------------

using dump_reader::read_dumps;
using dump_reader::ShownDump;
using expected::after_file_header;

// The bytes `from` to `to` of `source`, in order, each exactly once, and
// nothing else ("" when they are). `to` < `from`: no byte at all.
std::string check_shows(const ShownDump& dump, const std::string& source, std::int64_t from,
                        std::int64_t to) {
  std::int64_t expected_count = to >= from ? to - from + 1 : 0;
  if (static_cast<std::int64_t>(dump.bytes.size()) != expected_count)
    return "shows " + std::to_string(dump.bytes.size()) + " bytes, not " +
           std::to_string(expected_count);
  for (std::size_t i = 0; i < dump.bytes.size(); ++i) {
    auto [address, value] = dump.bytes[i];
    if (address != static_cast<std::uint64_t>(from) + i)
      return "address " + std::to_string(address) + " out of place";
    if (address >= source.size() || static_cast<unsigned char>(source[address]) != value)
      return "byte at " + std::to_string(address) + " is not the input's";
  }
  return "";
}

// ---- Recording an undisturbed run -------------------------------------------

// What an undisturbed run left, and how far standard output and standard
// error had come at every allocation request.
struct Record {
  int code = 0;
  std::string out;
  std::string err;
  std::vector<std::size_t> allocation_sizes;
  std::set<std::size_t> search_allocations;  // which of them the file search made
  std::vector<std::size_t> out_at_allocation;
  std::vector<std::size_t> err_at_allocation;
  std::vector<std::size_t> raw_writes;
  std::vector<std::size_t> stream_reads;
  std::vector<std::size_t> stdin_reads;
};

// A run to disturb: the fixture it sets up, the call it makes, and whether
// refused allocations first bring the chunks down to a few lines, so that a
// small input crosses many chunks.
struct Scenario {
  const char* name;
  std::function<void()> set_up;
  std::function<void()> body;
  bool small_chunks;
};

// Chunks of 1 to 6 lines, whatever the options (the counts of a file dump
// fall by 5 and under /H /N end at 4, with a 512-byte buffer): every larger
// output buffer is refused. The sample block of --encoding=auto has no
// smaller size and is granted.
bool refused_for_small_chunks(std::size_t size) {
  return size > 520 && size != encoding_sample_size;
}

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override { reset_fake(); }
  void TearDown() override { reset_fake(); }

  // Sets the scenario up afresh with `refuse` deciding the allocations (on
  // top of the small-chunk refusals); a test then adds its fault.
  static void prepare(const Scenario& s,
                      const std::function<bool(std::size_t, std::size_t)>& refuse = nullptr) {
    reset_fake();
    s.set_up();
    const bool small = s.small_chunks;
    fake().refuse_allocation = [small, refuse](std::size_t index, std::size_t size) {
      // `refuse` sees every request, so that its indices count them all.
      const bool refused = refuse && refuse(index, size);
      return refused || (small && refused_for_small_chunks(size));
    };
  }

  // Prepares the scenario, runs it and returns its exit code: the one it
  // returned, or the one it ended the process with.
  static int run(const Scenario& s,
                 const std::function<bool(std::size_t, std::size_t)>& refuse = nullptr) {
    prepare(s, refuse);
    return run_guarded([&] { s.body(); });
  }

  static Record record(const Scenario& s) {
    Record r;
    r.code = run(s, [&r](std::size_t, std::size_t size) {
      r.allocation_sizes.push_back(size);
      r.out_at_allocation.push_back(fake().stdout_raw.size());
      r.err_at_allocation.push_back(fake().stderr_text.size());
      return false;
    });
    r.out = fake().stdout_raw;
    r.err = fake().stderr_text;
    r.search_allocations = fake().search_allocations;
    r.raw_writes = fake().raw_writes;
    r.stream_reads = fake().stream_reads;
    r.stdin_reads = fake().stdin_reads;
    return r;
  }

  // Blocks and streams held when the run ended: none after a normal end;
  // after an end inside a dump, only what that dump was working with.
  static void expect_nothing_held(const std::string& what) {
    EXPECT_TRUE(fake().live_blocks.empty()) << what << ": " << fake().live_blocks.size();
    EXPECT_EQ(fake().open_streams, 0) << what;
  }

  // The blocks held when the run ended from inside a search's match: the
  // search is left to the process end, so its blocks do not count.
  static std::vector<std::size_t> blocks_beside_the_search() {
    std::vector<std::size_t> sizes;
    for (const auto& block : fake().live_blocks) {
      if (fake().search_blocks.count(block.first) == 0) sizes.push_back(block.second);
    }
    return sizes;
  }
};

// ---- The scenarios -------------------------------------------------------------

const char file_path[] = "data/f.bin";

struct FileRange {
  std::int32_t start, end;
};

// A file of 40 lines and 9 bytes with 2-byte characters in it, and ranges
// over every shape: within one line, over two lines, whole chunks and a
// shorter one, up to the last byte.
const std::string file_data = pattern_bytes(16 * 40 + 9, 0);
const FileRange file_ranges[] = {{0, 16 * 40 + 8}, {0x13, 0x1B7}, {0x25, 0x2A}, {5, 0x14}};

const Options option_sets[] = {{},
                               {.guides = true},
                               {.jis = true, .pc98 = true},
                               {.pc98 = true, .no_gaiji = true, .guides = true},
                               {.encoding = Encoding::utf8},
                               {.guides = true, .encoding = Encoding::euc_jp},
                               {.encoding = Encoding::automatic},
                               {.pc98 = true, .guides = true, .encoding = Encoding::automatic}};

// ---- File reads ------------------------------------------------------------------

// Sizes a faulty read may deliver instead of `asked`: nothing (a failing
// read), one byte, half, all but one.
std::vector<std::size_t> short_counts(std::size_t asked) {
  std::set<std::size_t> counts = {0, 1, asked / 2, asked - 1};
  std::vector<std::size_t> result;
  for (std::size_t c : counts) {
    if (c < asked) result.push_back(c);
  }
  return result;
}

// Every read of the file dump, at every chunk size, cut short or failing:
// the lines whose bytes arrived are shown and nothing else, the dump closes
// with its separator, and the run ends with "を読み込めませんでした" and
// exit code 1. A read that still delivers the whole range is no fault.
// Under auto the first read is the sample, from the range's first byte to
// 64 KiB; the dump's reads follow it from the first line.
TEST_F(FaultInjection, EveryFileReadShortOrFailing) {
  const std::string read_failed = sjis("data/f.bin を読み込めませんでした。");
  const auto last = static_cast<std::int32_t>(file_data.size() - 1);
  int runs = 0;
  for (const Options& options : option_sets) {
    for (const FileRange& range : file_ranges) {
      for (bool small : {false, true}) {
        auto dump_with = [&](std::string bytes, std::int32_t end) {
          return Scenario{"file",
                          [&options, bytes] {
                            apply(options);
                            fake().files[file_path] = FakeFile{bytes};
                          },
                          [range, end, last] { dump_file(file_path, range.start, end, last); },
                          small};
        };
        const Scenario whole = dump_with(file_data, range.end);
        const Record undisturbed = record(whole);
        ASSERT_EQ(undisturbed.code, -1);
        const std::uint64_t line_address = static_cast<std::uint32_t>(range.start) & ~15u;
        const bool sampled = options.encoding == Encoding::automatic;
        std::uint64_t offset = sampled ? range.start : line_address;  // where read r begins
        for (std::size_t r = 0; r < undisturbed.stream_reads.size(); ++r) {
          const std::size_t asked = undisturbed.stream_reads[r];
          const std::size_t natural = std::min<std::uint64_t>(asked, file_data.size() - offset);
          for (std::size_t delivered : short_counts(asked)) {
            std::string what = describe(options) + " " + std::to_string(range.start) + "-" +
                               std::to_string(range.end) + (small ? " small" : "") + " read " +
                               std::to_string(r) + " gives " + std::to_string(delivered);
            SCOPED_TRACE(what);
            ++runs;
            prepare(whole);
            fake().limit_stream_read = [r, delivered](std::size_t index, std::size_t wanted) {
              return index == r ? delivered : wanted;
            };
            int code = run_guarded([&] { whole.body(); });
            const std::string out = fake().stdout_raw;
            const std::string err = fake().stderr_text;
            expect_nothing_held(what);

            const std::int64_t arrived_end =
                static_cast<std::int64_t>(offset + std::min(delivered, natural)) - 1;
            if (arrived_end >= range.end) {
              EXPECT_EQ(code, -1);
              EXPECT_EQ(out, undisturbed.out);
              EXPECT_EQ(err, "");
              continue;
            }
            EXPECT_EQ(code, 1);
            EXPECT_EQ(err, read_failed);
            std::string trouble;
            auto dumps = read_dumps(out, trouble, false);
            EXPECT_EQ(trouble, "");
            ASSERT_EQ(dumps.size(), 1u);
            EXPECT_EQ(check_shows(dumps[0], file_data, range.start, arrived_end), "");
            // The same text, character column included, as the dump of a
            // file that ends where the bytes stopped arriving.
            std::string expected_rest = expected::separator_text;
            if (arrived_end >= range.start) {
              const Scenario cut = dump_with(file_data.substr(0, arrived_end + 1),
                                             static_cast<std::int32_t>(arrived_end));
              run(cut);
              expected_rest = after_file_header(fake().stdout_raw);
            }
            EXPECT_EQ(after_file_header(out), expected_rest);
          }
          offset = sampled && r == 0 ? line_address : offset + natural;
        }
      }
    }
  }
  EXPECT_GT(runs, 500);
}

// ---- Standard-input reads ------------------------------------------------------

// A read of standard input that delivers less is the end of the input: the
// dump shows exactly the bytes that arrived, complete with its last line and
// separator, and ends normally. A read that fails shows the same text, and
// then ends the run with "標準入力 を読み込めませんでした。" and exit code 1.
TEST_F(FaultInjection, EveryStdinReadShortOrFailing) {
  const std::string read_failed = sjis("標準入力 を読み込めませんでした。");
  const std::string input = pattern_bytes(16 * 20 + 7, 3);
  int runs = 0;
  for (const Options& options : option_sets) {
    for (bool small : {false, true}) {
      auto dump_of = [&](std::string bytes) {
        return Scenario{"stdin",
                        [&options, bytes] {
                          apply(options);
                          fake().stdin_redirected = 1;
                          fake().stdin_bytes = bytes;
                        },
                        [] { dump_stdin(); }, small};
      };
      const Scenario whole = dump_of(input);
      const Record undisturbed = record(whole);
      ASSERT_EQ(undisturbed.code, -1);
      std::size_t offset = 0;
      for (std::size_t r = 0; r < undisturbed.stdin_reads.size(); ++r) {
        const std::size_t asked = undisturbed.stdin_reads[r];
        const std::size_t natural = std::min(asked, input.size() - offset);
        for (std::size_t delivered : short_counts(asked)) {
          for (bool fails : {false, true}) {
            std::string what = describe(options) + (small ? " small" : "") + " read " +
                               std::to_string(r) + (fails ? " fails after " : " gives ") +
                               std::to_string(delivered);
            SCOPED_TRACE(what);
            ++runs;
            prepare(whole);
            fake().limit_stdin_read = [r, delivered](std::size_t index, std::size_t wanted) {
              return index == r ? delivered : wanted;
            };
            if (fails) fake().fail_stdin_read_at = static_cast<long>(r);
            int code = run_guarded([&] { whole.body(); });
            const std::string out = fake().stdout_raw;
            EXPECT_EQ(code, fails ? 1 : -1);
            EXPECT_EQ(fake().stderr_text, fails ? read_failed : "");
            expect_nothing_held(what);

            const std::size_t arrived = offset + std::min(delivered, natural);
            std::string trouble;
            auto dumps = read_dumps(out, trouble, true);
            EXPECT_EQ(trouble, "");
            ASSERT_EQ(dumps.size(), 1u);
            EXPECT_EQ(check_shows(dumps[0], input, 0, static_cast<std::int64_t>(arrived) - 1), "");
            run(dump_of(input.substr(0, arrived)));
            EXPECT_EQ(out, fake().stdout_raw);
          }
        }
        offset += natural;
      }
    }
  }
  EXPECT_GT(runs, 100);
}

// ---- Allocations and writes, for each driver and the whole run ------------------

const std::string stdin_data = pattern_bytes(16 * 9 + 3, 7);
const std::string second_file = pattern_bytes(40, 11);
// A path too long for the stack buffer of the file-argument handler, which
// then asks for a block of its own (an odd size, unlike any dump buffer).
const std::string long_directory = std::string(300, 'd');
const std::string long_path = long_directory + "/c.bin";

std::vector<Scenario> scenarios() {
  std::vector<Scenario> list;
  for (bool small : {false, true}) {
    list.push_back(
        {"dump_file /H",
         [] {
           opt_guides = 1;
           fake().files[file_path] = FakeFile{file_data};
         },
         [] { dump_file(file_path, 0x13, 0x1B7, static_cast<std::int32_t>(file_data.size() - 1)); },
         small});
    list.push_back({"dump_stdin /N",
                    [] {
                      opt_pc98 = 1;
                      fake().stdin_redirected = 1;
                      fake().stdin_bytes = stdin_data;
                    },
                    [] { dump_stdin(); }, small});
    // The whole run, and the same under auto, where every dump also takes a
    // sample block and reads its sample first.
    for (bool automatic : {false, true}) {
      list.push_back({automatic ? "hexorium_main auto" : "hexorium_main",
                      [] {
                        fake().stdin_redirected = 1;
                        fake().stdin_bytes = stdin_data;
                        fake().files["in/a.bin"] = FakeFile{file_data};
                        fake().files["in/b.bin"] = FakeFile{second_file};
                        fake().files[long_path] = FakeFile{second_file};
                      },
                      [automatic] {
                        std::vector<std::string> words = {"/H", "in/*", "/S8", long_path};
                        if (automatic) words.insert(words.begin() + 1, "--encoding=auto");
                        Arguments args(words);
                        int code = hexorium_main(args.count(), args.data());
                        // A normal end returns its code; make it tell apart
                        // from a process end.
                        throw FakeExit{100 + code};
                      },
                      small});
    }
  }
  return list;
}

bool is_whole_run(const Scenario& s) {
  return std::string(s.name).rfind("hexorium_main", 0) == 0;
}

// The code a scenario ends with when nothing goes wrong: the drivers return
// nothing (-1 from run_guarded), the whole run its exit code 0.
int undisturbed_code(const Scenario& s) {
  return is_whole_run(s) ? 100 : -1;
}

// Each allocation refused on its own: the drivers ask again with smaller
// chunks and the dump is the same text; only the block of a long path and
// the search's blocks have no smaller size, and a refusal of one of them
// ends the run with exit code 3, after what the run had written. Refused
// from some request on: exit code 3 with "メモリが足りません。", after just what
// the run had written before that request.
TEST_F(FaultInjection, EveryAllocationRefusedInTurn) {
  const std::string no_memory = sjis("メモリが足りません。");
  for (const Scenario& s : scenarios()) {
    const Record undisturbed = record(s);
    ASSERT_EQ(undisturbed.code, undisturbed_code(s)) << s.name;
    for (std::size_t i = 0; i < undisturbed.allocation_sizes.size(); ++i) {
      std::string what = std::string(s.name) + (s.small_chunks ? " small" : "") + " allocation " +
                         std::to_string(i);
      SCOPED_TRACE(what);
      // The block of a long path, the search's blocks and the sample
      // block have no smaller size to fall back on.
      const bool no_smaller_size = undisturbed.allocation_sizes[i] == long_path.size() + 1 ||
                                   undisturbed.allocation_sizes[i] == encoding_sample_size ||
                                   undisturbed.search_allocations.count(i) == 1;
      const std::string out_before = undisturbed.out.substr(0, undisturbed.out_at_allocation[i]);
      const std::string err_before = undisturbed.err.substr(0, undisturbed.err_at_allocation[i]);

      int code = 0;
      if (s.small_chunks) {
        // Already at the smallest count that is granted: one refusal more
        // may leave none, which is the case below.
      } else if (no_smaller_size) {
        code = run(s, [i](std::size_t index, std::size_t) { return index == i; });
        EXPECT_EQ(code, 3);
        EXPECT_EQ(fake().stdout_raw, out_before);
        EXPECT_EQ(fake().stderr_text, err_before + no_memory);
      } else {
        code = run(s, [i](std::size_t index, std::size_t) { return index == i; });
        EXPECT_EQ(code, undisturbed_code(s));
        EXPECT_EQ(fake().stdout_raw, undisturbed.out);
        EXPECT_EQ(fake().stderr_text, undisturbed.err);
        expect_nothing_held(what);
      }

      code = run(s, [i](std::size_t index, std::size_t) { return index >= i; });
      EXPECT_EQ(code, 3);
      EXPECT_EQ(fake().stdout_raw, out_before);
      EXPECT_EQ(fake().stderr_text, err_before + no_memory);
      // The buffers are given back before the run ends; the only blocks a
      // run may still hold then are the path of the file being dumped and
      // the search that found it.
      const std::vector<std::size_t> held = blocks_beside_the_search();
      EXPECT_LE(held.size(), 1u);
      for (std::size_t size : held) EXPECT_EQ(size, long_path.size() + 1);
      EXPECT_EQ(fake().open_streams, 0);
    }
  }
}

// A file of the run that cannot be opened for want of memory ends the run
// as a refused buffer does: exit code 3 with "メモリが足りません。" after what
// the run had written before that file, whose dump never begins, and no
// later file is handled.
TEST_F(FaultInjection, EveryOpenRefusedForWantOfMemory) {
  const std::string no_memory = sjis("メモリが足りません。");
  const std::string opened_in_turn[] = {"in/a.bin", "in/b.bin", long_path};
  for (const Scenario& s : scenarios()) {
    if (std::string(s.name) != "hexorium_main") continue;
    const Record undisturbed = record(s);
    for (std::size_t f = 0; f < std::size(opened_in_turn); ++f) {
      std::string what = std::string(s.small_chunks ? "small " : "") + opened_in_turn[f];
      SCOPED_TRACE(what);
      prepare(s);
      fake().files[opened_in_turn[f]].open_needs_memory = true;
      EXPECT_EQ(run_guarded([&] { s.body(); }), 3);
      const std::string& out = fake().stdout_raw;
      const std::string& err = fake().stderr_text;
      EXPECT_EQ(undisturbed.out.compare(0, out.size(), out), 0);
      std::string trouble;
      // Standard input, then the files before this one.
      EXPECT_EQ(read_dumps(out, trouble, true).size(), 1 + f);
      EXPECT_EQ(trouble, "");
      ASSERT_GE(err.size(), no_memory.size());
      EXPECT_EQ(err.substr(err.size() - no_memory.size()), no_memory);
      EXPECT_EQ(undisturbed.err.compare(0, err.size() - no_memory.size(), err, 0,
                                        err.size() - no_memory.size()),
                0);
      // Only the block of the long path may be left to the process end.
      const std::vector<std::size_t> held = blocks_beside_the_search();
      EXPECT_LE(held.size(), 1u);
      for (std::size_t size : held) EXPECT_EQ(size, long_path.size() + 1);
      EXPECT_EQ(fake().open_streams, 0);
    }
  }
}

// Every raw write failing, and every one after it: the run stops at once
// with exit code 7 and "出力の書き込みに失敗しました。" as the last text on
// standard error; standard output holds exactly the writes before it.
TEST_F(FaultInjection, EveryRawWriteFailing) {
  const std::string write_failed = sjis("出力の書き込みに失敗しました。");
  for (const Scenario& s : scenarios()) {
    const Record undisturbed = record(s);
    std::size_t written = 0;
    for (std::size_t w = 0; w < undisturbed.raw_writes.size(); ++w) {
      std::string what =
          std::string(s.name) + (s.small_chunks ? " small" : "") + " write " + std::to_string(w);
      SCOPED_TRACE(what);
      prepare(s);
      fake().fail_raw_write_from = static_cast<long>(w);
      int code = run_guarded([&] { s.body(); });
      EXPECT_EQ(code, 7);
      EXPECT_EQ(fake().stdout_raw, undisturbed.out.substr(0, written));
      const std::string& err = fake().stderr_text;
      ASSERT_GE(err.size(), write_failed.size());
      EXPECT_EQ(err.substr(err.size() - write_failed.size()), write_failed);
      EXPECT_EQ(undisturbed.err.compare(0, err.size() - write_failed.size(), err, 0,
                                        err.size() - write_failed.size()),
                0);
      // The run ends from inside the write: the dump in progress still holds
      // its buffers (and under auto its sample block) and its stream, and
      // its search, which the process end gives back.
      const bool sampled = std::string(s.name).find("auto") != std::string::npos;
      EXPECT_LE(blocks_beside_the_search().size(), sampled ? 4u : 3u);
      EXPECT_LE(fake().open_streams, 1);
      written += undisturbed.raw_writes[w];
    }
  }
}

// Reads cut short in the whole run: standard input ends early and the run
// goes on; a file read cut short inside the range ends the run with exit
// code 1 after that file's bytes that arrived, earlier dumps complete.
TEST_F(FaultInjection, ReadsCutShortInTheWholeRun) {
  const std::vector<std::pair<std::string, const std::string*>> sources = {
      {"", &stdin_data},
      {"in/a.bin", &file_data},
      {"in/b.bin", &second_file},
      {long_path, &second_file}};
  for (const Scenario& s : scenarios()) {
    if (!is_whole_run(s)) continue;
    const Record undisturbed = record(s);
    for (bool on_stdin : {true, false}) {
      const auto& reads = on_stdin ? undisturbed.stdin_reads : undisturbed.stream_reads;
      for (std::size_t r = 0; r < reads.size(); ++r) {
        for (std::size_t delivered : short_counts(reads[r])) {
          std::string what = std::string(on_stdin ? "stdin" : "file") +
                             (s.small_chunks ? " small" : "") + " read " + std::to_string(r) +
                             " gives " + std::to_string(delivered);
          SCOPED_TRACE(what);
          prepare(s);
          auto limit = [r, delivered](std::size_t index, std::size_t wanted) {
            return index == r ? delivered : wanted;
          };
          (on_stdin ? fake().limit_stdin_read : fake().limit_stream_read) = limit;
          int code = run_guarded([&] { s.body(); });

          std::string trouble;
          auto dumps = read_dumps(fake().stdout_raw, trouble, true);
          EXPECT_EQ(trouble, "");
          ASSERT_FALSE(dumps.empty());
          // Standard input first, then the files in order; the start /S8
          // applies to the files.
          for (std::size_t d = 0; d < dumps.size(); ++d) {
            ASSERT_LT(d, sources.size());
            EXPECT_EQ(dumps[d].path, sources[d].first);
            const std::string& source = *sources[d].second;
            std::int64_t from = d == 0 ? 0 : 8;
            std::int64_t to = static_cast<std::int64_t>(source.size()) - 1;
            bool last = d + 1 == dumps.size();
            if (last && code == 1) {
              // Cut short: a prefix of the range, nothing past it.
              to = from + static_cast<std::int64_t>(dumps[d].bytes.size()) - 1;
              EXPECT_LT(to, static_cast<std::int64_t>(source.size()) - 1);
            } else if (d == 0 && on_stdin) {
              to = static_cast<std::int64_t>(dumps[d].bytes.size()) - 1;
            }
            EXPECT_EQ(check_shows(dumps[d], source, from, to), "") << "dump " << d;
          }
          if (code == 1) {
            const std::string message = dumps.back().path + sjis(" を読み込めませんでした。");
            const std::string& err = fake().stderr_text;
            ASSERT_GE(err.size(), message.size());
            EXPECT_EQ(err.substr(err.size() - message.size()), message);
          } else {
            EXPECT_EQ(code, 100);
            EXPECT_EQ(dumps.size(), sources.size());
          }
          // A driver that ends the run on a short read gives everything back
          // first; only a long path's block and its search may be left to
          // the process end.
          EXPECT_LE(blocks_beside_the_search().size(), 1u);
          EXPECT_EQ(fake().open_streams, 0);
        }
      }
    }
  }
}

// A failing read of standard input in the whole run: its dump shows what
// arrived and is closed, and the run ends there with exit code 1; no file
// argument is handled.
TEST_F(FaultInjection, FailingStdinReadEndsTheWholeRun) {
  const std::string read_failed = sjis("標準入力 を読み込めませんでした。");
  for (const Scenario& s : scenarios()) {
    if (!is_whole_run(s)) continue;
    const Record undisturbed = record(s);
    std::size_t offset = 0;
    for (std::size_t r = 0; r < undisturbed.stdin_reads.size(); ++r) {
      const std::size_t asked = undisturbed.stdin_reads[r];
      const std::size_t natural = std::min(asked, stdin_data.size() - offset);
      for (std::size_t delivered : short_counts(asked)) {
        std::string what = std::string(s.small_chunks ? "small " : "") + "read " +
                           std::to_string(r) + " fails after " + std::to_string(delivered);
        SCOPED_TRACE(what);
        prepare(s);
        fake().limit_stdin_read = [r, delivered](std::size_t index, std::size_t wanted) {
          return index == r ? delivered : wanted;
        };
        fake().fail_stdin_read_at = static_cast<long>(r);
        EXPECT_EQ(run_guarded([&] { s.body(); }), 1);
        std::string trouble;
        auto dumps = read_dumps(fake().stdout_raw, trouble, true);
        EXPECT_EQ(trouble, "");
        ASSERT_EQ(dumps.size(), 1u);
        const auto arrived = static_cast<std::int64_t>(offset + std::min(delivered, natural));
        EXPECT_EQ(check_shows(dumps[0], stdin_data, 0, arrived - 1), "");
        const std::string& err = fake().stderr_text;
        ASSERT_GE(err.size(), read_failed.size());
        EXPECT_EQ(err.substr(err.size() - read_failed.size()), read_failed);
        EXPECT_EQ(fake().open_streams, 0);
        expect_nothing_held(what);
      }
      offset += natural;
    }
  }
}

}  // namespace
