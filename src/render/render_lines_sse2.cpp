// The bulk renderer for every x86-64 processor: the kernel over SSE2, one
// line to a register, the hex digits from hex_pairs.
#include "render_lines_builds.h"

#if HEXORIUM_SSE_BUILDS

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "render_lines_chunk.h"
#include "render_lines_tables.h"
#include "render_lines_target.h"

namespace sse2_build {
#include "render_lines_simd_sse2.h"
using Simd = Sse2;
#include "render_lines_kernel.h"
}  // namespace sse2_build

int render_lines_sse2(char* output, std::int32_t address, const unsigned char* data, int carry,
                      unsigned count) {
  return sse2_build::render_chunk(output, address, data, carry, count);
}

#endif
