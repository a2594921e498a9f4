// render_lines() as the program calls it: the widest build of the bulk
// renderer that this binary holds and this processor runs, chosen once.
#include "render_lines.h"

#include <cstdint>

#include "builds/builds.h"
#include "render_lines_encoded.h"

namespace {

RenderLinesFunction chosen = nullptr;

RenderLinesFunction chosen_function() {
  if (chosen == nullptr) chosen = chosen_render_build().entry;
  return chosen;
}

}  // namespace

int render_lines(char* output, std::int32_t address, const unsigned char* data, int carry,
                 unsigned count) {
  // The vector builds know Shift-JIS only.
  if (dump_encoding() != Encoding::shift_jis)
    return render_lines_encoded(output, address, data, carry, count);
  return chosen_function()(output, address, data, carry, count);
}
