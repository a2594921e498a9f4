#include <cstdlib>

#include "platform.h"

void* allocate_block(std::size_t size) {
  return std::malloc(size);
}

void release_block(void* block) {
  std::free(block);
}

void exit_process(int code) {
  std::exit(code);
}
