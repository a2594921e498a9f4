// The bulk renderer for processors with AVX2 (and BMI1 and BMI2, which
// every one of them has): the kernel, two lines to a register.
#include "render_lines_builds.h"

#if HEXORIUM_X86_BUILDS

#include <immintrin.h>

#include "render_lines_chunk.h"
#include "render_lines_target.h"

HEXORIUM_TARGET_BEGIN("avx2,bmi,bmi2")
namespace avx2_build {
#include "render_lines_simd_avx2.h"
using Simd = Avx2;
#include "render_lines_kernel.h"
}  // namespace avx2_build
HEXORIUM_TARGET_END

#endif
