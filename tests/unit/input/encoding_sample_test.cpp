// The rule of --encoding=auto over samples of every kind, each with the
// encoding that the rule chooses for it: ASCII alone is Shift-JIS; UTF-8 when
// every byte from 80h up is in a well-formed UTF-8 sequence; else EUC-JP when
// every one is in a well-formed EUC-JP sequence; else Shift-JIS. A sample may
// begin and end inside a character.
#include <gtest/gtest.h>

#include <string>

#include "encoding_sample.h"
#include "settings.h"
#include "text.h"

namespace {

const char* name_of(Encoding encoding) {
  switch (encoding) {
    case Encoding::shift_jis:
      return "Shift-JIS";
    case Encoding::euc_jp:
      return "EUC-JP";
    case Encoding::utf8:
      return "UTF-8";
    case Encoding::automatic:
      break;
  }
  return "auto";
}

Encoding chosen_for(const std::string& sample) {
  return sample_encoding(reinterpret_cast<const unsigned char*>(sample.data()), sample.size());
}

const Encoding sjis_ = Encoding::shift_jis, euc = Encoding::euc_jp, utf8 = Encoding::utf8;

struct SampleCase {
  const char* what;
  std::string sample;
  Encoding chosen;
  bool begins_inside = false;  // a character begun before the sample decides it
};

// 日本語 and 日本 in EUC-JP.
const std::string nihongo_euc = bytes({0xC6, 0xFC, 0xCB, 0xDC, 0xB8, 0xEC});
const std::string nihon_euc = bytes({0xC6, 0xFC, 0xCB, 0xDC});

TEST(SampleEncoding, TheRuleChooses) {
  const SampleCase cases[] = {
      // No byte from 80h up.
      {"empty", "", sjis_},
      {"ASCII", "Hello, world.\r\n\t~\x7F\x01", sjis_},
      {"ASCII, long", std::string(1000, 'a') + "\n", sjis_},

      // UTF-8.
      {"UTF-8 Japanese", "吾輩は猫である。名前はまだ無い。ﾃﾞｰﾀ 😀", utf8},
      {"UTF-8 with a BOM", "\xEF\xBB\xBF日本語のテキスト", utf8},
      {"UTF-8 after a long run of ASCII", std::string(1001, 'a') + "é", utf8},
      {"ﾃｽ in Shift-JIS: C3h BDh, a well-formed UTF-8 pair", bytes({0xC3, 0xBD}), utf8},
      // The edges of Unicode's table, each with the sequence beside it that
      // lies just outside, which only Shift-JIS or EUC-JP can take.
      {"C2h 80h, the least two-byte sequence", "a\xC2\x80z", utf8},
      {"C0h 80h, overlong", "a\xC0\x80z", sjis_},
      {"C1h BFh, overlong (two EUC-JP bytes)", "a\xC1\xBFz", euc},
      {"E0h A0h 80h, U+0800", "a\xE0\xA0\x80z", utf8},
      {"E0h 9Fh BFh, overlong", "a\xE0\x9F\xBFz", sjis_},
      {"ED 9Fh BFh, U+D7FF", "a\xED\x9F\xBFz", utf8},
      {"EDh A0h 80h, a surrogate", "a\xED\xA0\x80z", sjis_},
      {"EEh 80h 80h, U+E000", "a\xEE\x80\x80z", utf8},
      {"F0h 90h 80h 80h, U+10000", "a\xF0\x90\x80\x80z", utf8},
      {"F0h 8Fh BFh BFh, overlong", "a\xF0\x8F\xBF\xBFz", sjis_},
      {"F4h 8Fh BFh BFh, U+10FFFF", "a\xF4\x8F\xBF\xBFz", utf8},
      {"F4h 90h 80h 80h, above U+10FFFF", "a\xF4\x90\x80\x80z", sjis_},
      {"F5h, no lead byte", "a\xF5\x80\x80\x80z", sjis_},
      {"a continuation byte inside", "日本a\x80z", sjis_},
      {"a lead byte and ASCII", "日本\xE6z", sjis_},
      {"a lead byte and a lead byte", "日本\xE6\xE6\x97\xA5", sjis_},
      {"a lead byte and a run of ASCII", "日本\xE6" + std::string(40, 'z'), sjis_},
      {"a lead byte that ends 16 bytes, then 16 of ASCII",
       std::string(15, 'a') + "\xE6" + std::string(16, 'z'), sjis_},
      // Cut by the end of the sample: right so far, or not.
      {"cut after E6h 97h", "日本\xE6\x97", utf8},
      {"cut after E6h", "日本\xE6", utf8},
      {"cut after F0h 9Fh 98h", "日本\xF0\x9F\x98", utf8},
      {"cut after E0h 80h", "a\xE0\x80", sjis_},
      {"cut after F4h 90h", "a\xF4\x90", sjis_},
      // Begun before the sample: up to three leading bytes 80h-BFh.
      {"one byte of 日 before", "\xA5本語", utf8, true},
      {"two bytes of 日 before", "\x97\xA5本語", utf8, true},
      {"three bytes of 😀 before", "\x9F\x98\x80本語", utf8, true},
      {"four continuation bytes", "\x80\x9F\x98\x80本語", sjis_, true},
      {"one byte of 日 before and cut at the end", "\xA5本\xE8\xAA", utf8, true},

      // EUC-JP.
      {"EUC-JP Japanese", nihongo_euc + " abc " + nihongo_euc, euc},
      {"EUC-JP with 8Eh and 8Fh codes",
       nihongo_euc + bytes({0x8E, 0xB6, 0x8E, 0xDF, 0x8F, 0xB0, 0xA1, 0x8F, 0xFE, 0xFE}), euc},
      {"ｶﾀｶﾅ in Shift-JIS: B6h C0h B6h C5h, two EUC-JP pairs", bytes({0xB6, 0xC0, 0xB6, 0xC5}),
       euc},
      // (An ASCII byte first, so that no leading byte may be dropped.)
      {"8Eh and a byte above DFh", "a" + nihongo_euc + bytes({0x8E, 0xE0}), sjis_},
      {"8Fh and ASCII", "a" + nihongo_euc + bytes({0x8F, 0xB0, 0x41}), sjis_},
      {"a byte A1h-FEh and ASCII", "a" + nihongo_euc + bytes({0xB0, 0x41}), sjis_},
      {"a first byte that ends 16 bytes, then 16 of ASCII",
       std::string(15, 'a') + "\xA4" + std::string(16, 'z'), sjis_},
      {"cut after 8Fh B0h", nihon_euc + bytes({0x8F, 0xB0}), euc},
      {"cut after 8Fh", nihon_euc + bytes({0x8F}), euc},
      {"cut after 8Eh", nihon_euc + bytes({0x8E}), euc},
      {"cut after a first byte", nihon_euc + bytes({0xC6}), euc},
      // Begun before the sample: one or two leading bytes A1h-FEh.
      {"one byte of 日 before", bytes({0xFC}) + nihongo_euc + "a", euc, true},
      {"two bytes of 8Fh B0h A1h before", bytes({0xB0, 0xA1}) + nihongo_euc, euc},
      {"a leading 8Eh code cut", bytes({0xB6}) + nihongo_euc + "a", euc, true},
      {"a leading byte that no character continues with", bytes({0x80}) + nihongo_euc, sjis_},

      // Shift-JIS, and bytes that are neither.
      {"Shift-JIS Japanese", sjis("吾輩は猫である。名前はまだ無い。ﾃﾞｰﾀ"), sjis_},
      {"Shift-JIS with half-width katakana first", sjis("ｶﾀｶﾅと漢字"), sjis_},
      {"random bytes", varied_bytes(4096), sjis_},
  };
  for (const SampleCase& c : cases) {
    EXPECT_STREQ(name_of(chosen_for(c.sample)), name_of(c.chosen)) << c.what;
    // ASCII before it changes nothing, wherever the sample's bytes then fall
    // (runs of ASCII are passed over a block at a time).
    if (c.begins_inside) continue;
    for (std::size_t ascii = 1; ascii <= 32; ++ascii) {
      EXPECT_STREQ(name_of(chosen_for(std::string(ascii, 'a') + c.sample)), name_of(c.chosen))
          << c.what << " after " << ascii << " bytes of ASCII";
    }
  }
}

}  // namespace
