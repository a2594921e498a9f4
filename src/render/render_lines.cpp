// render_lines() as the program calls it: the widest build of the bulk
// renderer that this binary holds and this processor runs, chosen once.
#include "render_lines.h"

#include <cstdint>

#include "builds/builds.h"
#include "colour_lines.h"
#include "render_lines_encoded.h"
#include "render_lines_reference.h"

namespace {

const RenderBuild* chosen = nullptr;

const RenderBuild& chosen_build() {
  if (chosen == nullptr) chosen = &chosen_render_build();
  return *chosen;
}

}  // namespace

RenderLinesFunction plain_renderer(const RenderBuild& build) {
  // Under the reference cap EUC-JP and UTF-8 take their scalar renderer,
  // the measure of the kernel in those encodings.
  if (build.entry == render_lines_reference && dump_encoding() != Encoding::shift_jis)
    return render_lines_encoded;
  return build.entry;
}

int render_lines(char* output, std::int32_t address, const unsigned char* data, int carry,
                 unsigned count) {
  if (colour_dump)
    return render_coloured_lines(chosen_build(), output, address, data, carry, count);
  return plain_renderer(chosen_build())(output, address, data, carry, count);
}
