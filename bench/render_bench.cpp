// Throughput of the bulk renderer in bytes of input per second, for three
// kinds of input under no option, /N, /H and /J, for the fast renderer and
// the plain reference. Each iteration renders one full chunk, as large as
// the dump drivers make it for the settings; the fake platform drops the
// write, so the figures are the rendering alone.
//
//   cmake --preset release && cmake --build --preset release --target render_bench
//   ./build/release/bench/render_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "fake_platform.h"
#include "render_lines.h"
#include "render_lines_reference.h"
#include "settings.h"

namespace {

enum class Input { random_bytes, ascii_text, shift_jis_text };
enum class Setting { none, pc98, guides, jis };

using Renderer = int (*)(char*, std::int32_t, const unsigned char*, int, unsigned);

// Text lines of 20 to 70 characters with CR LF, as in a source file.
void append_line_end(std::vector<unsigned char>& data, std::mt19937& rng, int& column) {
  if (column < 20 + static_cast<int>(rng() % 50)) return;
  data.push_back('\r');
  data.push_back('\n');
  column = 0;
}

std::vector<unsigned char> make_input(Input input, std::size_t size) {
  std::mt19937 rng(12345);
  std::vector<unsigned char> data;
  data.reserve(size + 4);
  int column = 0;
  while (data.size() < size) {
    switch (input) {
      case Input::random_bytes:
        data.push_back(static_cast<unsigned char>(rng()));
        break;
      case Input::ascii_text: {
        const unsigned r = rng() % 100;
        data.push_back(static_cast<unsigned char>(r < 15 ? ' ' : 'a' + r % 26));
        ++column;
        append_line_end(data, rng, column);
        break;
      }
      case Input::shift_jis_text: {
        // Mostly kanji and hiragana, some ASCII words and punctuation.
        const unsigned r = rng() % 100;
        if (r < 45) {
          data.push_back(static_cast<unsigned char>(0x88 + rng() % 0x18));
          unsigned trail = 0x40 + rng() % 0xBC;
          if (trail == 0x7F) trail = 0x80;
          data.push_back(static_cast<unsigned char>(trail));
        } else if (r < 75) {
          data.push_back(0x82);
          data.push_back(static_cast<unsigned char>(0x9F + rng() % 0x53));
        } else if (r < 80) {
          data.push_back(0x81);
          data.push_back(static_cast<unsigned char>(0x41 + rng() % 4));
        } else {
          data.push_back(static_cast<unsigned char>('a' + rng() % 26));
        }
        column += 2;
        append_line_end(data, rng, column);
        break;
      }
    }
  }
  data.resize(size);
  return data;
}

// Lines per chunk as the drivers size them: what a write of FFFFh bytes
// holds at the reserve each line needs under the settings, less one.
unsigned chunk_lines() {
  const unsigned reserve = 80 + (opt_pc98 ? 8 : 0) + (opt_guides ? 16 : 0);
  return 0xFFFF / reserve - 1;
}

void apply(Setting setting) {
  reset_fake();
  fake().discard_stdout = true;
  opt_pc98 = setting == Setting::pc98;
  opt_guides = setting == Setting::guides;
  opt_jis = setting == Setting::jis;
}

// The input spans many chunks, so that the branch predictor cannot learn
// the bytes of one chunk by heart over the iterations.
constexpr unsigned chunks_of_input = 256;

void run(benchmark::State& state, Renderer render, Input input, Setting setting) {
  apply(setting);
  const unsigned lines = chunk_lines();
  const std::vector<unsigned char> data = make_input(input, 16 * lines * chunks_of_input + 1);
  std::vector<char> output(0xFFFF);
  std::int32_t address = 0;
  int carry = 0;
  unsigned chunk = 0;
  for (auto _ : state) {
    carry = render(output.data(), address, data.data() + 16 * lines * chunk, carry, lines);
    address = add32(address, static_cast<std::int32_t>(16 * lines));
    chunk = (chunk + 1) % chunks_of_input;
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 16 * lines);
  reset_fake();
}

void fast(benchmark::State& state, Input input, Setting setting) {
  run(state, render_lines, input, setting);
}

void plain(benchmark::State& state, Input input, Setting setting) {
  run(state, render_lines_reference, input, setting);
}

}  // namespace

#define RENDER_BENCHMARKS(renderer)                                             \
  BENCHMARK_CAPTURE(renderer, random_none, Input::random_bytes, Setting::none); \
  BENCHMARK_CAPTURE(renderer, random_N, Input::random_bytes, Setting::pc98);    \
  BENCHMARK_CAPTURE(renderer, random_H, Input::random_bytes, Setting::guides);  \
  BENCHMARK_CAPTURE(renderer, random_J, Input::random_bytes, Setting::jis);     \
  BENCHMARK_CAPTURE(renderer, ascii_none, Input::ascii_text, Setting::none);    \
  BENCHMARK_CAPTURE(renderer, ascii_N, Input::ascii_text, Setting::pc98);       \
  BENCHMARK_CAPTURE(renderer, ascii_H, Input::ascii_text, Setting::guides);     \
  BENCHMARK_CAPTURE(renderer, ascii_J, Input::ascii_text, Setting::jis);        \
  BENCHMARK_CAPTURE(renderer, sjis_none, Input::shift_jis_text, Setting::none); \
  BENCHMARK_CAPTURE(renderer, sjis_N, Input::shift_jis_text, Setting::pc98);    \
  BENCHMARK_CAPTURE(renderer, sjis_H, Input::shift_jis_text, Setting::guides);  \
  BENCHMARK_CAPTURE(renderer, sjis_J, Input::shift_jis_text, Setting::jis)

RENDER_BENCHMARKS(fast);
RENDER_BENCHMARKS(plain);

BENCHMARK_MAIN();
