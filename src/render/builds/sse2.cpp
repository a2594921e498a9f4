// The bulk renderer for every x86-64 processor: the kernel over SSE2, one
// line to a register, the hex digits from hex_pairs.
#include "builds.h"

#if HEXORIUM_SSE_BUILDS

#include <immintrin.h>

#include "chunk.h"

namespace sse2_build {
#include "portable-inl.h"
#include "sse2-inl.h"
using Simd = Sse2;
#include "kernel-inl.h"
}  // namespace sse2_build

#endif
