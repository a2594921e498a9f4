#pragma once

// Dumps the whole of standard input from address 0.
void dump_stdin();
