// Stand-in until the standard-input dump lands.
#include "dump_stdin.h"

void dump_stdin() {}
