/*
 * Takes blocks from malloc, and ends an open terminal line before std::exit.
 */
#include <cstdlib>

#include "platform.h"
#include "terminal_line.h"

void* allocate_block(std::size_t size) {
  return std::malloc(size);
}

void release_block(void* block) {
  std::free(block);
}

void exit_process(int code) {
  end_terminal_line();
  std::exit(code);
}
