// render_lines() as the program calls it: the widest build of the bulk
// renderer that this binary holds and this processor runs, chosen once.
#include "render_lines.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "render_lines_builds.h"
#include "render_lines_encoded.h"
#include "render_lines_reference.h"

// The compiler's own headers for the CPUID and XGETBV instructions.
#if HEXORIUM_X86_BUILDS
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

struct BuildEntry {
  const char* name;
  RenderLinesFunction function;
};

// In the order of RenderBuild.
constexpr BuildEntry builds[] = {
    {"reference", render_lines_reference}, {"portable", portable_build::render_chunk},
#if HEXORIUM_X86_BUILDS
    {"sse2", sse2_build::render_chunk},    {"ssse3", ssse3_build::render_chunk},
    {"avx2", avx2_build::render_chunk},    {"avx512", avx512_build::render_chunk},
#elif HEXORIUM_NEON_BUILD
    {"neon", neon_build::render_chunk},
#endif
};
static_assert(sizeof builds / sizeof builds[0] == render_build_count);

const BuildEntry& entry_of(RenderBuild build) {
  return builds[static_cast<int>(build)];
}

// Which builds the processor runs and the operating system saves the
// registers of on a switch, by RenderBuild, asked once, on the first call
// that needs it. Asked here rather than with __builtin_cpu_supports: that
// brings the compiler's whole probe, which runs before main in every
// process, and costs a one-line dump a tenth of its start where each CPUID
// instruction traps to a hypervisor. A plain flag rather than a
// function-local static: the program has one thread and needs no guard.
bool cpu_runs_build[render_build_count] = {true, true};  // reference and portable
bool cpu_asked = false;

#if HEXORIUM_X86_BUILDS

__attribute__((target("xsave"))) std::uint64_t saved_register_state() {
  return _xgetbv(0);
}

void ask_cpu(bool (&runs)[render_build_count]) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return;
  runs[static_cast<int>(RenderBuild::sse2)] = (d & bit_SSE2) != 0;
  runs[static_cast<int>(RenderBuild::ssse3)] = (c & bit_SSSE3) != 0;
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return;
  const std::uint64_t state = saved_register_state();
  const bool ymm_saved = (state & 0x06) == 0x06;  // SSE and AVX state
  const bool zmm_saved = (state & 0xE6) == 0xE6;  // and the AVX-512 state
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return;
  // BMI1 and BMI2 with AVX2, as every AVX2 processor has them.
  const bool bmi = (b & bit_BMI) != 0 && (b & bit_BMI2) != 0;
  runs[static_cast<int>(RenderBuild::avx2)] = ymm_saved && bmi && (b & bit_AVX2) != 0;
  runs[static_cast<int>(RenderBuild::avx512)] =
      zmm_saved && bmi && (b & bit_AVX512F) != 0 && (b & bit_AVX512BW) != 0;
}

#else

// Elsewhere the only vector build is NEON, which every AArch64 processor
// has.
void ask_cpu(bool (&runs)[render_build_count]) {
  for (bool& runs_build : runs) runs_build = true;
}

#endif

bool cpu_runs(RenderBuild build) {
  if (!cpu_asked) {
    ask_cpu(cpu_runs_build);
    cpu_asked = true;
  }
  return cpu_runs_build[static_cast<int>(build)];
}

RenderLinesFunction chosen = nullptr;

RenderLinesFunction chosen_function() {
  if (chosen == nullptr) chosen = render_build_function(chosen_render_build());
  return chosen;
}

}  // namespace

const char* render_build_name(RenderBuild build) {
  return entry_of(build).name;
}

RenderLinesFunction render_build_function(RenderBuild build) {
  return entry_of(build).function;
}

bool render_build_supported(RenderBuild build) {
  return cpu_runs(build);
}

RenderBuild widest_render_build(const char* cap) {
  int widest = render_build_count - 1;
  for (int v = 0; cap != nullptr && v < render_build_count; ++v) {
    if (std::strcmp(cap, builds[v].name) == 0) widest = v;
  }
  for (int v = widest; v > 0; --v) {
    if (render_build_supported(static_cast<RenderBuild>(v))) return static_cast<RenderBuild>(v);
  }
  return RenderBuild::reference;
}

RenderBuild chosen_render_build() {
  return widest_render_build(std::getenv("HEXORIUM_ISA"));
}

int render_lines(char* output, std::int32_t address, const unsigned char* data, int carry,
                 unsigned count) {
  // The vector builds know Shift-JIS only.
  if (opt_encoding != Encoding::shift_jis)
    return render_lines_encoded(output, address, data, carry, count);
  return chosen_function()(output, address, data, carry, count);
}
