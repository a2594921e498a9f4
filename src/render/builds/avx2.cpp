// The bulk renderer for processors with AVX2 (and BMI1 and BMI2, which
// every one of them has): the kernel, two lines to a register.
#include "builds.h"

#if HEXORIUM_AVX_BUILDS

#include <immintrin.h>

#include "chunk.h"
#include "target.h"

HEXORIUM_TARGET_BEGIN("avx2,bmi,bmi2")
namespace avx2_build {
#include "avx2-inl.h"
using Simd = Avx2;
#include "kernel-inl.h"
}  // namespace avx2_build
HEXORIUM_TARGET_END

#endif
