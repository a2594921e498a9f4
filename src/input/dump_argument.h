#pragma once

// Dumps every regular file that matches one file-name pattern, each over the
// option range fitted to its size.
void dump_argument(const char* pattern);
