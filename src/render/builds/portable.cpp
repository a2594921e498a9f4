// The bulk renderer without vector instructions of its own, for any
// processor: the kernel over the compiler's plain 16-byte vectors, one line
// to a register, the hex digits from hex_pairs.
#include "builds.h"

#include "chunk.h"

namespace portable_build {
#include "portable-inl.h"
using Simd = Portable;
#include "kernel-inl.h"
}  // namespace portable_build
