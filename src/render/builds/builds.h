// The builds of the bulk renderer, one per instruction set, and the choice
// among them, all read from one table (builds.cpp): a build's name, the
// processor features it needs and its entry. render_lines() takes the
// widest that this binary holds and this processor runs; HEXORIUM_ISA in
// the environment caps it by a build's name, so that a profiler that lacks
// some instructions and the tests can run each build in turn.
#pragma once

#include <cstdint>
#include <span>

// The vector builds of x86-64, the AVX ones on Windows too (the render
// library is assembled there so that no spill of a wide register can
// fault), and NEON, which every AArch64 processor has (its lane order is
// taken as byte order, so a big-endian AArch64 keeps the portable build).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define HEXORIUM_SSE_BUILDS 1
#define HEXORIUM_AVX_BUILDS 1
#else
#define HEXORIUM_SSE_BUILDS 0
#define HEXORIUM_AVX_BUILDS 0
#endif
#if defined(__aarch64__) && defined(__ARM_NEON) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define HEXORIUM_NEON_BUILD 1
#else
#define HEXORIUM_NEON_BUILD 0
#endif

using RenderLinesSignature = int(char* output, std::int32_t address, const unsigned char* data,
                                 int carry, unsigned count);
using RenderLinesFunction = RenderLinesSignature*;

// Colours whole Shift-JIS lines (colour_lines_whole.h).
struct WholeLines;
using ColourLinesFunction = char* (*)(char* out, WholeLines& lines);

struct RenderBuild {
  const char* name;        // as HEXORIUM_ISA takes it
  std::uint32_t features;  // the processor features it needs (bits of builds.cpp)
  RenderLinesFunction entry;
  ColourLinesFunction colour;  // the pass that colours its lines, in its instruction set
};

// The builds of this binary, those of the architecture it is for only: the
// plain reference renderer first, the portable build second, then the
// architecture's own, each wider than the one before. A cap admits its own
// build and every one before it; a build of another architecture is not
// in the list, so its name admits every build, as an unknown one does.
std::span<const RenderBuild> render_builds();

// The processor runs the build: it has the features, and its operating
// system saves the registers the build uses.
bool render_build_supported(const RenderBuild& build);

// The widest supported build that the cap admits; a cap that names no
// build (nullptr, empty, unknown) admits every one.
const RenderBuild& widest_render_build(const char* cap);

// The build render_lines() uses: widest_render_build(HEXORIUM_ISA).
const RenderBuild& chosen_render_build();
