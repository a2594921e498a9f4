// What the command line answers to options it cannot use, in UTF-8 as the
// tests are written; sjis() gives the bytes the program writes.
#pragma once

#include <string>

#include "text.h"

namespace option_messages {

inline constexpr char bad_size[] = "ダンプサイズ指定値が負数又は０です。";
inline constexpr char negative_start[] = "開始アドレスに、負数が指定されています。";
inline constexpr char negative_end[] = "終了アドレスに、負数が指定されています。";
inline constexpr char exchanged[] = "開始アドレス＞終了アドレス になっているので、入れ替えます。";
inline constexpr char ascii_with_jis[] = "/A と /J が同時に指定されています。";
inline constexpr char no_filename[] = "filename を指定して下さい。\n";
inline constexpr char jis_with_encoding[] = "/J と --encoding が同時に指定されています。\n";

// The refusal of an unknown option, in CP932: the argument goes in as it
// was typed, whatever bytes it holds.
inline std::string bad_option(const std::string& argument) {
  return sjis("オプションの指定が違います。[") + argument + sjis("]\n");
}

// The refusal of an encoding name it does not know, the whole argument in
// as typed.
inline std::string bad_encoding(const std::string& argument) {
  return sjis("文字コードの指定が違います。[") + argument + sjis("]\n");
}

}  // namespace option_messages
