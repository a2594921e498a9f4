// Stand-in until the renderer lands.
#include "render_line.h"

int render_line(char* line, std::int32_t, const unsigned char*, int carry, int, int, int) {
  line[0] = '\0';
  return carry;
}
