// Puts the functions defined between HEXORIUM_TARGET_BEGIN("...") and
// HEXORIUM_TARGET_END under an instruction set of their own, with g++ and
// with clang. What is included before the BEGIN keeps the default target.
#pragma once

#define HEXORIUM_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define HEXORIUM_TARGET_BEGIN(instruction_set) \
  HEXORIUM_PRAGMA(                             \
      clang attribute push(__attribute__((target(instruction_set))), apply_to = function))
#define HEXORIUM_TARGET_END HEXORIUM_PRAGMA(clang attribute pop)
#else
#define HEXORIUM_TARGET_BEGIN(instruction_set) \
  HEXORIUM_PRAGMA(GCC push_options) HEXORIUM_PRAGMA(GCC target(instruction_set))
#define HEXORIUM_TARGET_END HEXORIUM_PRAGMA(GCC pop_options)
#endif
