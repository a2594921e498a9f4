// Internal to the Linux platform layer: the console output's part in the
// end of the process.
#pragma once

// Writes a line end to standard error when the last byte that the run
// showed on standard error's terminal was not one.
void end_terminal_line();
