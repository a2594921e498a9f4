// File streams over C stdio, for the Windows host: it opens the file its own
// way and hands the FILE over.
#pragma once

#include <cstdio>

#include "platform.h"

struct FileStream {
  std::FILE* file;
  char* buffer;  // the input buffer given to the stream, or nullptr
};

// Wraps an open FILE; closes it and returns nullptr when even the small
// wrapper cannot be had.
FileStream* adopt_stdio_file(std::FILE* file);
