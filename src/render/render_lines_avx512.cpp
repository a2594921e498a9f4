// The bulk renderer for processors with AVX-512 (F and BW): the kernel, a
// block of four lines in one register.
#include "render_lines_builds.h"

#if HEXORIUM_X86_BUILDS

// g++ 12 takes the "undefined" lanes of its own AVX-512 intrinsics for
// uninitialised values (GCC bug 105593), where they are inlined too.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "render_lines_chunk.h"
#include "render_lines_target.h"

HEXORIUM_TARGET_BEGIN("avx512f,avx512bw,bmi,bmi2")
namespace avx512_build {
#include "render_lines_simd_avx512.h"
using Simd = Avx512;
#include "render_lines_kernel.h"
}  // namespace avx512_build
HEXORIUM_TARGET_END

#endif
