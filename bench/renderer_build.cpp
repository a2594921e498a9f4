// Prints the name of the bulk renderer's build that hexorium takes on this
// processor, HEXORIUM_ISA included: the program's own choice, made by the
// same code, so that a report need not guess it from the processor's flags.
// With --list, the name of every build in this binary, one a line, from the
// narrowest to the widest, so that the benchmark need keep no list of its
// own.
#include <cstdio>
#include <cstring>

#include "builds/builds.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
    for (const RenderBuild& build : render_builds()) std::printf("%s\n", build.name);
    return 0;
  }
  std::printf("%s\n", chosen_render_build().name);
  return 0;
}
