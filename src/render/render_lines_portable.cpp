// The bulk renderer without vector instructions of its own, for any
// processor: the kernel over the compiler's plain 16-byte vectors, one line
// to a register, the hex digits from hex_pairs.
#include "render_lines_builds.h"

#include "render_lines_chunk.h"

namespace portable_build {
#include "render_lines_simd_portable.h"
using Simd = Portable;
#include "render_lines_kernel.h"
}  // namespace portable_build
