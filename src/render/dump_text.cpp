// Stand-in until the renderer lands.
#include "dump_text.h"

const char hex_pairs[512] = {};
void con_write(const char*) {}
void con_write_block(const char*, std::size_t) {}
void print_file_header(const char*, std::int32_t, std::int32_t, std::int32_t) {}
void print_column_header() {}
void print_separator() {}
