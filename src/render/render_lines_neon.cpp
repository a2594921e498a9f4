// The bulk renderer for AArch64, whose every processor has NEON: the kernel
// over its 16-byte registers, one line to a register, the byte shuffle
// putting each line's first 80 columns into place.
#include "render_lines_builds.h"

#if HEXORIUM_NEON_BUILD

#include <arm_neon.h>

#include "render_lines_chunk.h"

namespace neon_build {
#include "render_lines_simd_neon.h"
using Simd = Neon;
#include "render_lines_kernel.h"
}  // namespace neon_build

#endif
