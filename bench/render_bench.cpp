// Throughput of the bulk renderer in bytes of input per second, for three
// kinds of input under no option, /N, /H and /J, for every build of it that
// this processor runs (the plain reference among them); in EUC-JP and
// UTF-8, on random bytes and on Japanese text of the encoding, under no
// option, /G, /A and /H, for render_lines() and the reference; and, in the
// context printed first, the build that the program itself takes. Each iteration
// renders one full chunk, as large as the dump drivers make it for the
// settings; the fake platform drops the write, so the figures are the
// rendering alone.
//
//   cmake --preset release && cmake --build --preset release --target render_bench
//   ./build/release/bench/render_bench [--benchmark_filter=BUILD/]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "builds/builds.h"
#include "fake_platform.h"
#include "render_lines.h"
#include "render_lines_reference.h"
#include "settings.h"

namespace {

enum class Input { random_bytes, ascii_text, shift_jis_text, euc_jp_text, utf8_text };
enum class Setting { none, pc98, guides, jis };

// Text lines of 20 to 70 characters with CR LF, as in a source file.
void append_line_end(std::vector<unsigned char>& data, std::mt19937& rng, int& column) {
  if (column < 20 + static_cast<int>(rng() % 50)) return;
  data.push_back('\r');
  data.push_back('\n');
  column = 0;
}

// One character of Japanese text in EUC-JP or UTF-8, in the proportions of
// the Shift-JIS text: kanji, hiragana, punctuation, ASCII letters.
void append_japanese(std::vector<unsigned char>& data, std::mt19937& rng, bool utf8) {
  auto push_utf8 = [&data](unsigned code_point) {
    data.push_back(static_cast<unsigned char>(0xE0 | code_point >> 12));
    data.push_back(static_cast<unsigned char>(0x80 | (code_point >> 6 & 0x3F)));
    data.push_back(static_cast<unsigned char>(0x80 | (code_point & 0x3F)));
  };
  const unsigned r = rng() % 100;
  if (r < 45) {
    if (utf8) {
      push_utf8(0x4E00 + rng() % 0x5000);
    } else {
      data.push_back(static_cast<unsigned char>(0xB0 + rng() % 0x20));
      data.push_back(static_cast<unsigned char>(0xA1 + rng() % 0x5E));
    }
  } else if (r < 75) {
    const unsigned kana = rng() % 0x53;
    if (utf8) {
      push_utf8(0x3041 + kana);
    } else {
      data.push_back(0xA4);
      data.push_back(static_cast<unsigned char>(0xA1 + kana));
    }
  } else if (r < 80) {
    const unsigned mark = rng() % 2;
    if (utf8) {
      push_utf8(0x3001 + mark);
    } else {
      data.push_back(0xA1);
      data.push_back(static_cast<unsigned char>(0xA2 + mark));
    }
  } else {
    data.push_back(static_cast<unsigned char>('a' + rng() % 26));
  }
}

std::vector<unsigned char> make_input(Input input, std::size_t size) {
  std::mt19937 rng(12345);
  std::vector<unsigned char> data;
  data.reserve(size + 8);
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
      case Input::euc_jp_text:
      case Input::utf8_text:
        append_japanese(data, rng, input == Input::utf8_text);
        column += 2;
        append_line_end(data, rng, column);
        break;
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

// Renders chunk after chunk of `input` under the settings in force; the
// data holds the look-ahead bytes of every encoding behind the last chunk.
void render_chunks(benchmark::State& state, RenderLinesFunction render, Input input,
                   unsigned lines) {
  const std::vector<unsigned char> data = make_input(input, 16 * lines * chunks_of_input + 3);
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

void run(benchmark::State& state, RenderLinesFunction render, Input input, Setting setting) {
  apply(setting);
  render_chunks(state, render, input, chunk_lines());
}

// ---- EUC-JP and UTF-8 ------------------------------------------------------------

enum class EncodedSetting { none, no_gaiji, ascii_only, guides };

void run_encoded(benchmark::State& state, RenderLinesFunction render, Encoding encoding,
                 Input input, EncodedSetting setting) {
  reset_fake();
  fake().discard_stdout = true;
  opt_encoding = encoding;
  opt_no_gaiji = setting == EncodedSetting::no_gaiji;
  opt_ascii_only = setting == EncodedSetting::ascii_only;
  opt_guides = setting == EncodedSetting::guides;
  // These encodings reserve as much per line as /N does.
  const unsigned lines = 0xFFFF / (88 + (opt_guides ? 16 : 0)) - 1;
  render_chunks(state, render, input, lines);
}

void register_encoded() {
  const struct {
    const char* name;
    Encoding encoding;
    Input text;
  } encodings[] = {{"eucjp", Encoding::euc_jp, Input::euc_jp_text},
                   {"utf8", Encoding::utf8, Input::utf8_text}};
  const struct {
    const char* name;
    EncodedSetting setting;
  } settings[] = {{"none", EncodedSetting::none},
                  {"G", EncodedSetting::no_gaiji},
                  {"A", EncodedSetting::ascii_only},
                  {"H", EncodedSetting::guides}};
  const struct {
    const char* name;
    RenderLinesFunction render;
  } renderers[] = {{"render_lines", render_lines}, {"reference", render_lines_reference}};
  for (const auto& renderer : renderers) {
    for (const auto& encoding : encodings) {
      for (const bool text : {false, true}) {
        for (const auto& setting : settings) {
          const std::string name = std::string(encoding.name) + "/" + renderer.name + "/" +
                                   (text ? "text" : "random") + "_" + setting.name;
          benchmark::RegisterBenchmark(name.c_str(), run_encoded, renderer.render,
                                       encoding.encoding,
                                       text ? encoding.text : Input::random_bytes, setting.setting);
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const struct {
    const char* name;
    Input input;
  } inputs[] = {{"random", Input::random_bytes},
                {"ascii", Input::ascii_text},
                {"sjis", Input::shift_jis_text}};
  const struct {
    const char* name;
    Setting setting;
  } settings[] = {
      {"none", Setting::none}, {"N", Setting::pc98}, {"H", Setting::guides}, {"J", Setting::jis}};
  const auto builds = render_builds();
  for (auto build = builds.rbegin(); build != builds.rend(); ++build) {
    if (!render_build_supported(*build)) continue;
    for (const auto& input : inputs) {
      for (const auto& setting : settings) {
        const std::string name = std::string(build->name) + "/" + input.name + "_" + setting.name;
        benchmark::RegisterBenchmark(name.c_str(), run, build->entry, input.input, setting.setting);
      }
    }
  }
  register_encoded();
  // The build that render_lines() takes here, as the program chooses it.
  benchmark::AddCustomContext("hexorium renderer build", chosen_render_build().name);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
