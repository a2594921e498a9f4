// The bulk renderer for processors with SSSE3: the kernel over SSE2 and the
// byte shuffle, which puts each line's first 80 columns into place.
#include "render_lines_builds.h"

#if HEXORIUM_X86_BUILDS

#include <immintrin.h>

#include "render_lines_chunk.h"
#include "render_lines_target.h"

HEXORIUM_TARGET_BEGIN("ssse3")
namespace ssse3_build {
#include "render_lines_simd_portable.h"
#include "render_lines_simd_sse2.h"
#include "render_lines_simd_ssse3.h"
using Simd = Ssse3;
#include "render_lines_kernel.h"
}  // namespace ssse3_build
HEXORIUM_TARGET_END

#endif
