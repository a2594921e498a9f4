// The one table of the bulk renderer's builds, the processor features its
// rows need and how this processor's are asked. A new build is a row here
// and its own files.
#include "builds.h"

#include <cstdlib>
#include <cstring>

#include "colour_lines_whole.h"
#include "render_lines_reference.h"

// The compiler's own headers for the CPUID and XGETBV instructions.
#if HEXORIUM_SSE_BUILDS
#include <cpuid.h>
#include <immintrin.h>
#endif

// Each build's entry: the kernel's render_chunk() in the build's namespace.
namespace portable_build {
RenderLinesSignature render_chunk;
}
#if HEXORIUM_SSE_BUILDS
namespace sse2_build {
RenderLinesSignature render_chunk;
}
namespace ssse3_build {
RenderLinesSignature render_chunk;
}
#endif
#if HEXORIUM_AVX_BUILDS
namespace avx2_build {
RenderLinesSignature render_chunk;
}
namespace avx512_build {
RenderLinesSignature render_chunk;
}
#endif
#if HEXORIUM_NEON_BUILD
namespace neon_build {
RenderLinesSignature render_chunk;
}
#endif

namespace {

// The processor features the rows name, x86-64's: the instructions, and
// that the operating system saves the wider registers on a switch. BMI1
// and BMI2 go with AVX2, as every processor with AVX2 has them.
enum Feature : std::uint32_t {
  x86_sse2 = 1u << 0,
  x86_ssse3 = 1u << 1,
  x86_avx2 = 1u << 2,
  x86_bmi = 1u << 3,  // BMI1 and BMI2
  x86_avx512f = 1u << 4,
  x86_avx512bw = 1u << 5,
  x86_ymm_saved = 1u << 6,
  x86_zmm_saved = 1u << 7,
  // The byte forms of AVX-512: 128- and 256-bit forms (VL), byte
  // permutes (VBMI) and compresses (VBMI2), and POPCNT beside them.
  x86_avx512_bytes = 1u << 8,
};

#if HEXORIUM_AVX_BUILDS
std::uint32_t cpu_features();

// The avx512 build colours with its own pass where the processor has the
// byte forms of AVX-512 that the pass needs, else with AVX2's: a processor
// with less of AVX-512 keeps the build's plain dumps.
char* avx512_colour_pass(char* out, WholeLines& lines) {
  if ((cpu_features() & x86_avx512_bytes) != 0)
    return avx512_colour::colour_whole_lines(out, lines);
  return avx2_colour::colour_whole_lines(out, lines);
}
#endif

constexpr RenderBuild builds[] = {
    {"reference", 0, render_lines_reference, colour_whole_lines},
    {"portable", 0, portable_build::render_chunk, colour_whole_lines},
#if HEXORIUM_SSE_BUILDS
    {"sse2", x86_sse2, sse2_build::render_chunk, sse2_colour::colour_whole_lines},
    {"ssse3", x86_sse2 | x86_ssse3, ssse3_build::render_chunk, ssse3_colour::colour_whole_lines},
#endif
#if HEXORIUM_AVX_BUILDS
    {"avx2", x86_avx2 | x86_bmi | x86_ymm_saved, avx2_build::render_chunk,
     avx2_colour::colour_whole_lines},
    {"avx512", x86_avx512f | x86_avx512bw | x86_bmi | x86_zmm_saved, avx512_build::render_chunk,
     avx512_colour_pass},
#endif
#if HEXORIUM_NEON_BUILD
    // NEON is part of the architecture: no feature to ask for.
    {"neon", 0, neon_build::render_chunk, colour_whole_lines},
#endif
};

#if HEXORIUM_SSE_BUILDS

__attribute__((target("xsave"))) std::uint64_t saved_register_state() {
  return _xgetbv(0);
}

std::uint32_t ask_cpu() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  std::uint32_t features = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return features;
  if ((d & bit_SSE2) != 0) features |= x86_sse2;
  if ((c & bit_SSSE3) != 0) features |= x86_ssse3;
  const bool popcnt = (c & bit_POPCNT) != 0;
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return features;
  const std::uint64_t state = saved_register_state();
  if ((state & 0x06) == 0x06) features |= x86_ymm_saved;  // SSE and AVX state
  if ((state & 0xE6) == 0xE6) features |= x86_zmm_saved;  // and the AVX-512 state
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return features;
  if ((b & bit_BMI) != 0 && (b & bit_BMI2) != 0) features |= x86_bmi;
  if ((b & bit_AVX2) != 0) features |= x86_avx2;
  if ((b & bit_AVX512F) != 0) features |= x86_avx512f;
  if ((b & bit_AVX512BW) != 0) features |= x86_avx512bw;
  if (popcnt && (b & bit_AVX512VL) != 0 && (c & bit_AVX512VBMI) != 0 && (c & bit_AVX512VBMI2) != 0)
    features |= x86_avx512_bytes;
  return features;
}

#else

std::uint32_t ask_cpu() {
  return 0;
}

#endif

// Asked once, on the first call that needs it, rather than with
// __builtin_cpu_supports: that brings the compiler's whole probe, which
// runs before main in every process, and costs a one-line dump a tenth of
// its start where each CPUID instruction traps to a hypervisor. A plain
// flag rather than a function-local static: the program has one thread
// and needs no guard.
std::uint32_t features_asked = 0;
bool cpu_asked = false;

std::uint32_t cpu_features() {
  if (!cpu_asked) {
    features_asked = ask_cpu();
    cpu_asked = true;
  }
  return features_asked;
}

}  // namespace

std::span<const RenderBuild> render_builds() {
  return builds;
}

bool render_build_supported(const RenderBuild& build) {
  return (cpu_features() & build.features) == build.features;
}

const RenderBuild& widest_render_build(const char* cap) {
  std::size_t widest = std::size(builds) - 1;
  for (std::size_t v = 0; cap != nullptr && v < std::size(builds); ++v) {
    if (std::strcmp(cap, builds[v].name) == 0) widest = v;
  }
  for (std::size_t v = widest; v > 0; --v) {
    if (render_build_supported(builds[v])) return builds[v];
  }
  return builds[0];
}

const RenderBuild& chosen_render_build() {
  return widest_render_build(std::getenv("HEXORIUM_ISA"));
}
