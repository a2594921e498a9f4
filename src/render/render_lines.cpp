// Stand-in until the renderer lands.
#include "render_lines.h"

int render_lines(char*, std::int32_t, const unsigned char*, int carry, unsigned) { return carry; }
