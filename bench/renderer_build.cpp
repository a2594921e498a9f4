// Prints the name of the bulk renderer's build that hexorium takes on this
// processor, HEXORIUM_ISA included: the program's own choice, made by the
// same code, so that a report need not guess it from the processor's flags.
#include <cstdio>

#include "render_lines_builds.h"

int main() {
  std::printf("%s\n", render_build_name(chosen_render_build()));
  return 0;
}
