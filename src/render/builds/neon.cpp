// The bulk renderer for AArch64, whose every processor has NEON: the kernel
// over its 16-byte registers, one line to a register, the byte shuffle
// putting each line's first 80 columns into place.
#include "builds.h"

#if HEXORIUM_NEON_BUILD

#include <arm_neon.h>

#include "chunk.h"

namespace neon_build {
#include "neon-inl.h"
using Simd = Neon;
#include "kernel-inl.h"
}  // namespace neon_build

#endif
