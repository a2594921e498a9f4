// Internal to the platform layer: the console output's part in the end of
// the process, provided by each host's console output.
#pragma once

// Writes a line end to standard error when standard error is a terminal
// (on Windows a console) and the last byte that the run showed there was
// not one.
void end_terminal_line();
