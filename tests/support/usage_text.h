// The usage text as users read it, line by line, in UTF-8 and without the
// line ends, and the bytes the program writes for it; the same for what
// --help adds to it and for what --version shows.
#pragma once

#include <string>
#include <vector>

#include "text.h"

inline constexpr const char* usage_lines[13] = {
    "usage    : Hexorium [[/(-)option]･･･] <filename> [[/option]･･･] [[filename]･･･]",
    "option   : /D         ･･･ １０進数指定",
    "           /Sn[,m|+l] ･･･ 開始アドレス指定 (n)",
    "           /Em        ･･･ 終了アドレス指定 (m)",
    "           /Ll        ･･･ ダンプサイズ指定 (l)",
    "           /H         ･･･ 100h ごとにガイドラインを挿入します。",
    "           /N         ･･･ NEC PC-98 の２バイト半角文字を考慮します。",
    "           /G         ･･･ 外字領域を表示しません。",
    "           /A         ･･･ 漢字を表示しません。ASCII 文字のみ表示します。",
    "           /J         ･･･ JIS CODE として、処理します。",
    "          （アドレス指定値に 0x を前置すると１６進数指定となります。）",
    "          （filename は複数指定できます。　ワイルドカードも使用できます。）",
    "contents : filename の内容をダンプします。",
};

// The usage text in CP932, one write a line, each with its LF.
inline std::vector<std::string> usage_line_writes() {
  std::vector<std::string> writes;
  for (const char* line : usage_lines) writes.push_back(sjis(line) + "\n");
  return writes;
}

// The whole usage text in CP932, as a text stream takes it.
inline std::string usage_text() {
  std::string text;
  for (const auto& line : usage_line_writes()) text += line;
  return text;
}

// What --help shows after the usage text: the long options.
inline constexpr const char* long_option_lines[] = {
    "long     : --encoding=NAME ･･･ 文字コード指定 (shift_jis, euc-jp, utf-8, auto)",
    "           --color=WHEN    ･･･ 色付け指定 (auto, always, never)",
    "           --help          ･･･ この説明を表示します。",
    "           --version       ･･･ 版数を表示します。",
};

// The whole of --help in CP932, as a text stream takes it.
inline std::string help_text() {
  std::string text = usage_text();
  for (const char* line : long_option_lines) text += sjis(line) + "\n";
  return text;
}

inline constexpr const char* version_lines[] = {
    "hexorium 0.10.0",
    "Copyright (c) 2026 Hexorium developers",
    "MIT License",
};

// The whole of --version, as a text stream takes it.
inline std::string version_text() {
  std::string text;
  for (const char* line : version_lines) text += std::string(line) + "\n";
  return text;
}
