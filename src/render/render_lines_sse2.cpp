// The bulk renderer for every x86-64 processor: the kernel over SSE2, one
// line to a register, the hex digits from hex_pairs.
#include "render_lines_builds.h"

#if HEXORIUM_X86_BUILDS

#include <immintrin.h>

#include "render_lines_chunk.h"

namespace sse2_build {
#include "render_lines_simd_portable.h"
#include "render_lines_simd_sse2.h"
using Simd = Sse2;
#include "render_lines_kernel.h"
}  // namespace sse2_build

#endif
