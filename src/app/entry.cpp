// Stand-in until the entry lands.
#include "entry.h"

int hexorium_main(int, char**) { return 0; }
