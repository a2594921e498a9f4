// render_lines() as the program calls it: the widest build of the bulk
// renderer that this binary holds and this processor runs, chosen once.
#include "render_lines.h"

#include <cstdlib>
#include <cstring>

#include "render_lines_reference.h"
#include "render_lines_variants.h"

namespace {

struct VariantEntry {
  const char* name;
  RenderLinesFunction function;  // nullptr: not in this binary
};

constexpr VariantEntry variants[render_variant_count] = {
    {"reference", render_lines_reference}, {"portable", render_lines_portable},
#if HEXORIUM_SSE_RENDERERS
    {"sse2", render_lines_sse2},           {"ssse3", render_lines_ssse3},
#else
    {"sse2", nullptr},
    {"ssse3", nullptr},
#endif
#if HEXORIUM_AVX_RENDERERS
    {"avx2", render_lines_avx2},           {"avx512", render_lines_avx512},
#else
    {"avx2", nullptr},
    {"avx512", nullptr},
#endif
};

const VariantEntry& entry_of(RenderVariant variant) {
  return variants[static_cast<int>(variant)];
}

// What the processor offers, as the run-time library of the compiler finds
// it (the operating system's support for the wide registers included).
bool cpu_runs(RenderVariant variant) {
#if HEXORIUM_SSE_RENDERERS
  __builtin_cpu_init();
  switch (variant) {
    case RenderVariant::reference:
    case RenderVariant::portable:
      return true;
    case RenderVariant::sse2:
      return __builtin_cpu_supports("sse2");
    case RenderVariant::ssse3:
      return __builtin_cpu_supports("ssse3");
    case RenderVariant::avx2:
      return __builtin_cpu_supports("avx2");
    case RenderVariant::avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi");
  }
  return false;
#else
  return variant == RenderVariant::reference || variant == RenderVariant::portable;
#endif
}

RenderLinesFunction chosen_function() {
  static const RenderLinesFunction chosen = render_variant_function(chosen_render_variant());
  return chosen;
}

}  // namespace

const char* render_variant_name(RenderVariant variant) {
  return entry_of(variant).name;
}

RenderLinesFunction render_variant_function(RenderVariant variant) {
  return entry_of(variant).function;
}

bool render_variant_supported(RenderVariant variant) {
  return entry_of(variant).function != nullptr && cpu_runs(variant);
}

RenderVariant widest_render_variant(const char* cap) {
  int widest = render_variant_count - 1;
  for (int v = 0; cap != nullptr && v < render_variant_count; ++v) {
    if (std::strcmp(cap, variants[v].name) == 0) widest = v;
  }
  for (int v = widest; v > 0; --v) {
    if (render_variant_supported(static_cast<RenderVariant>(v)))
      return static_cast<RenderVariant>(v);
  }
  return RenderVariant::reference;
}

RenderVariant chosen_render_variant() {
  return widest_render_variant(std::getenv("HEXORIUM_ISA"));
}

int render_lines(char* output, std::int32_t address, const unsigned char* data, int carry,
                 unsigned count) {
  return chosen_function()(output, address, data, carry, count);
}
