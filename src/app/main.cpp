#include "entry.h"
#include "platform.h"

int main(int argc, char** argv) {
  start_process();
  exit_process(hexorium_main(argc - 1, argv + 1));
}
