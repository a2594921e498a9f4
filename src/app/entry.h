#pragma once

// The whole run: banner, options, standard input, file arguments. `args`
// holds the `count` arguments without the program name. Returns the exit
// code; fatal conditions on the way end the process themselves.
int hexorium_main(int count, char** args);
