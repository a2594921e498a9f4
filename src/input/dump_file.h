#pragma once

#include <cstdint>

// Dumps bytes file_start to file_end of one file, with its header block and
// closing separator. 0 <= file_start <= file_end <= last_address.
void dump_file(const char* file_path, std::int32_t file_start, std::int32_t file_end,
               std::int32_t last_address);
