// The bulk renderer for processors with SSSE3: the kernel over SSE2 and the
// byte shuffle, which puts each line's first 80 columns into place.
#include "builds.h"

#if HEXORIUM_SSE_BUILDS

#include <immintrin.h>

#include "chunk.h"
#include "target.h"

HEXORIUM_TARGET_BEGIN("ssse3")
namespace ssse3_build {
#include "portable-inl.h"
#include "sse2-inl.h"
#include "ssse3-inl.h"
using Simd = Ssse3;
#include "kernel-inl.h"
}  // namespace ssse3_build
HEXORIUM_TARGET_END

#endif
