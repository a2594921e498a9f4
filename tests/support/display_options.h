// The display settings a case runs under, by name, set as the command line
// would set them.
#pragma once

#include <string>

#include "settings.h"

struct Options {
  bool jis = false;
  bool pc98 = false;
  bool no_gaiji = false;
  bool ascii_only = false;
  bool guides = false;
  Encoding encoding = Encoding::shift_jis;
};

inline void apply(const Options& o) {
  opt_jis = o.jis;
  opt_pc98 = o.pc98;
  opt_no_gaiji = o.no_gaiji;
  opt_ascii_only = o.ascii_only;
  opt_guides = o.guides;
  opt_encoding = o.encoding;
}

// The options as typed, for the name of a failing case.
inline std::string describe(const Options& o) {
  std::string s;
  if (o.jis) s += "/J";
  if (o.pc98) s += "/N";
  if (o.no_gaiji) s += "/G";
  if (o.ascii_only) s += "/A";
  if (o.guides) s += "/H";
  if (o.encoding == Encoding::euc_jp) s += " --encoding=euc-jp";
  if (o.encoding == Encoding::utf8) s += " --encoding=utf-8";
  if (o.encoding == Encoding::automatic) s += " --encoding=auto";
  return s.empty() ? "(none)" : s;
}
