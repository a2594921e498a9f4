// The builds of the bulk renderer, one per instruction set, and the choice
// among them. render_lines() takes the widest that this binary holds and
// this CPU runs; HEXORIUM_ISA in the environment caps it (reference,
// portable, sse2, ssse3, avx2 or avx512), so that a profiler that knows no
// AVX-512 and the tests can run each build in turn.
#pragma once

#include <cstdint>

// The vector builds exist for x86-64 only. Under Windows, g++ cannot align
// the stack beyond 16 bytes, so it would spill 32- and 64-byte registers to
// misaligned slots: there the AVX2 and AVX-512 builds are left out.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define HEXORIUM_SSE_BUILDS 1
#if defined(_WIN32) && !defined(__clang__)
#define HEXORIUM_AVX_BUILDS 0
#else
#define HEXORIUM_AVX_BUILDS 1
#endif
#else
#define HEXORIUM_SSE_BUILDS 0
#define HEXORIUM_AVX_BUILDS 0
#endif

using RenderLinesSignature = int(char* output, std::int32_t address, const unsigned char* data,
                                 int carry, unsigned count);
using RenderLinesFunction = RenderLinesSignature*;

// From the narrowest to the widest; a cap admits its own and every earlier
// one.
enum class RenderBuild { reference, portable, sse2, ssse3, avx2, avx512 };
inline constexpr int render_build_count = 6;

// "reference", "portable", "sse2", ...: the names HEXORIUM_ISA takes.
const char* render_build_name(RenderBuild build);

// The build's function, or nullptr when this binary was built without it.
RenderLinesFunction render_build_function(RenderBuild build);

// Built into this binary, and the CPU has the instructions it needs.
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
