// Stand-in until the file arguments land.
#include "dump_argument.h"

void dump_argument(const char*) {}
