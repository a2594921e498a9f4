// The program with each build of the bulk renderer that this processor
// runs, chosen through HEXORIUM_ISA, against the same program with the
// reference renderer: a file that spans chunks, of random bytes and of
// Japanese text in each encoding, under every option combination and
// encoding, plain and in colour, byte for byte the same dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "builds/builds.h"
#include "program.h"

namespace {

void cap_builds_at(const char* name) {
#ifdef _WIN32
  _putenv_s("HEXORIUM_ISA", name);
#else
  setenv("HEXORIUM_ISA", name, 1);
#endif
}

// 16 KiB, more than one chunk of the drivers: blocks of 256 bytes taken in
// turn from random bytes, from the bytes that may begin or end a Shift-JIS
// pair, from UTF-8 text and from EUC-JP text, so that every renderer meets
// pairs across lines, blocks and chunks.
std::string mixed_bytes() {
  const std::string utf8_text = "日本語のテキスト、ｶﾀｶﾅ。ASCII text\r\n";
  // 日本語, a half-width katakana and a JIS X 0212 character.
  const std::string euc_text = "\xC6\xFC\xCB\xDC\xB8\xEC\x8E\xB6\x8F\xB0\xA9 text\r\n";
  std::mt19937 rng(2028);
  std::string data;
  while (data.size() < 16384) {
    std::string block;
    switch ((data.size() / 256) % 4) {
      case 0:
        while (block.size() < 256) block += static_cast<char>(rng() & 0xFF);
        break;
      case 1:
        while (block.size() < 256) block += static_cast<char>(0x40 + rng() % 0xBD);
        break;
      case 2:
        while (block.size() < 256) block += utf8_text;
        break;
      default:
        while (block.size() < 256) block += euc_text;
    }
    data += block.substr(0, 256);
  }
  return data;
}

// /J /N /G /A /H in every combination but /J with /A, which the entry
// refuses; then the other encodings with each option that applies to them;
// then all of these once more in colour.
std::vector<std::vector<std::string>> option_sets() {
  std::vector<std::vector<std::string>> sets;
  const char* const letters[] = {"/J", "/N", "/G", "/A", "/H"};
  for (unsigned bits = 0; bits < 32; ++bits) {
    if ((bits & 1) != 0 && (bits & 8) != 0) continue;
    std::vector<std::string> set;
    for (unsigned k = 0; k < 5; ++k) {
      if ((bits >> k) & 1) set.push_back(letters[k]);
    }
    sets.push_back(set);
  }
  for (const char* encoding : {"--encoding=euc-jp", "--encoding=utf-8", "--encoding=auto"}) {
    for (const char* option : {"", "/N", "/G", "/A", "/H"}) {
      std::vector<std::string> set{encoding};
      if (*option != '\0') set.push_back(option);
      sets.push_back(set);
    }
  }
  const std::size_t plain = sets.size();
  for (std::size_t i = 0; i < plain; ++i) {
    std::vector<std::string> coloured = sets[i];
    coloured.push_back("--color=always");
    sets.push_back(coloured);
  }
  return sets;
}

std::string described(const std::vector<std::string>& options) {
  std::string text;
  for (const std::string& option : options) text += option + " ";
  return text;
}

TEST(EveryBuild, DumpsAFileAsTheReferenceRendererDoes) {
  TempDir dir;
  dir.write("mixed.bin", mixed_bytes());
  const auto sets = option_sets();
  std::vector<std::string> reference_out;
  cap_builds_at("reference");
  for (const auto& options : sets) {
    std::vector<std::string> args = options;
    args.push_back("mixed.bin");
    const ::Run run = run_hexorium(args, Stdin::none(), dir.path());
    ASSERT_EQ(run.exit_code, 0) << described(options);
    reference_out.push_back(run.out);
  }
  const auto builds = render_builds();
  for (std::size_t v = 1; v < builds.size(); ++v) {
    if (!render_build_supported(builds[v])) continue;
    cap_builds_at(builds[v].name);
    for (std::size_t i = 0; i < sets.size(); ++i) {
      std::vector<std::string> args = sets[i];
      args.push_back("mixed.bin");
      const ::Run run = run_hexorium(args, Stdin::none(), dir.path());
      EXPECT_EQ(run.exit_code, 0) << builds[v].name << " " << described(sets[i]);
      EXPECT_TRUE(run.out == reference_out[i])
          << builds[v].name << " " << described(sets[i]) << ": " << run.out.size()
          << " bytes, the reference " << reference_out[i].size();
    }
  }
  cap_builds_at("");
}

}  // namespace
