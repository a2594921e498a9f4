// The bulk renderer without vector instructions of its own, for any
// processor: the kernel over the compiler's plain 16-byte vectors, one line
// to a register, the hex digits from hex_pairs.
#include <bit>
#include <cstdint>
#include <cstring>

#include "render_lines_builds.h"
#include "render_lines_chunk.h"
#include "render_lines_tables.h"

namespace portable_build {
#include "render_lines_simd_portable.h"
using Simd = Portable;
#include "render_lines_kernel.h"
}  // namespace portable_build

int render_lines_portable(char* output, std::int32_t address, const unsigned char* data, int carry,
                          unsigned count) {
  return portable_build::render_chunk(output, address, data, carry, count);
}
