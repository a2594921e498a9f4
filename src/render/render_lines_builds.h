// The builds of the bulk renderer, one per instruction set, and the choice
// among them. render_lines() takes the widest that this binary holds and
// this CPU runs; HEXORIUM_ISA in the environment caps it, so that a
// profiler that knows no AVX-512 and the tests can run each build in turn.
// The names are those of this architecture's builds: reference, portable,
// then on x86-64 sse2, ssse3, avx2, avx512 and on AArch64 neon; any other
// name caps nothing.
#pragma once

#include <cstdint>

// The vector builds of x86-64, and NEON, which every AArch64 processor has
// (its lane order is taken as byte order, so a big-endian AArch64 keeps
// the portable build).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define HEXORIUM_X86_BUILDS 1
#else
#define HEXORIUM_X86_BUILDS 0
#endif
#if defined(__aarch64__) && defined(__ARM_NEON) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define HEXORIUM_NEON_BUILD 1
#else
#define HEXORIUM_NEON_BUILD 0
#endif

using RenderLinesSignature = int(char* output, std::int32_t address, const unsigned char* data,
                                 int carry, unsigned count);
using RenderLinesFunction = RenderLinesSignature*;

// This architecture's builds, from the narrowest to the widest; a cap
// admits its own and every earlier one.
enum class RenderBuild {
  reference,
  portable,
#if HEXORIUM_X86_BUILDS
  sse2,
  ssse3,
  avx2,
  avx512,
#elif HEXORIUM_NEON_BUILD
  neon,
#endif
  end
};
inline constexpr int render_build_count = static_cast<int>(RenderBuild::end);

// "reference", "portable", "sse2", ...: the names HEXORIUM_ISA takes.
const char* render_build_name(RenderBuild build);

// The build's function.
RenderLinesFunction render_build_function(RenderBuild build);

// The CPU has the instructions that the build needs.
bool render_build_supported(RenderBuild build);

// The widest supported build that the cap admits; a cap that names no
// build (nullptr, empty, unknown) admits every one.
RenderBuild widest_render_build(const char* cap);

// The build render_lines() uses: widest_render_build(HEXORIUM_ISA).
RenderBuild chosen_render_build();

// The builds themselves: the kernel's render_chunk() in the namespace of
// each, declared here for the tests and the benchmark.
namespace portable_build {
RenderLinesSignature render_chunk;
}
namespace sse2_build {
RenderLinesSignature render_chunk;
}
namespace ssse3_build {
RenderLinesSignature render_chunk;
}
namespace avx2_build {
RenderLinesSignature render_chunk;
}
namespace avx512_build {
RenderLinesSignature render_chunk;
}
namespace neon_build {
RenderLinesSignature render_chunk;
}
