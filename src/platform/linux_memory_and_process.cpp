// Memory and the end of the process on Linux: the C library's.
#include <cstdlib>

#include "platform.h"
#include "terminal_line.h"

// A test build of this layer brings an allocator of its own, one that can
// refuse any request, to reach every refusal the search can meet.
#ifndef HEXORIUM_OWN_ALLOCATOR
void* allocate_block(std::size_t size) {
  return std::malloc(size);
}

void release_block(void* block) {
  std::free(block);
}
#endif

void exit_process(int code) {
  end_terminal_line();
  std::exit(code);
}
