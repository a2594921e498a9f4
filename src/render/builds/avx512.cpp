// The bulk renderer for processors with AVX-512 (F and BW): the kernel, a
// block of four lines in one register.
#include "builds.h"

#if HEXORIUM_AVX_BUILDS

// g++ 12 takes the "undefined" lanes of its own AVX-512 intrinsics for
// uninitialised values (GCC bug 105593), where they are inlined too.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "chunk.h"
#include "target.h"

HEXORIUM_TARGET_BEGIN("avx512f,avx512bw,bmi,bmi2")
namespace avx512_build {
#include "avx512-inl.h"
using Simd = Avx512;
#include "kernel-inl.h"
}  // namespace avx512_build
HEXORIUM_TARGET_END

#endif
