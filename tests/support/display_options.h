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
};

inline void apply(const Options& o) {
  opt_jis = o.jis;
  opt_pc98 = o.pc98;
  opt_no_gaiji = o.no_gaiji;
  opt_ascii_only = o.ascii_only;
  opt_guides = o.guides;
}

// The options as typed, for the name of a failing case.
inline std::string describe(const Options& o) {
  std::string s;
  if (o.jis) s += "/J";
  if (o.pc98) s += "/N";
  if (o.no_gaiji) s += "/G";
  if (o.ascii_only) s += "/A";
  if (o.guides) s += "/H";
  return s.empty() ? "(none)" : s;
}
