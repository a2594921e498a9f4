// Stand-in until the file dump lands.
#include "dump_file.h"

void dump_file(const char*, std::int32_t, std::int32_t, std::int32_t) {}
