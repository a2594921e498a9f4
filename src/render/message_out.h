// Messages and notices on the text streams.
#pragma once

#include "platform.h"

// Writes one of the program's texts to standard error.
void print_message(const char* text);

// Writes a text that holds one "%s" to standard error, with `argument` in
// its place. The argument is written as a path, never read as a format, so
// a file name holding "%" shows as typed.
void print_message_with(const char* text, const char* argument);

// Ends the run with a message on standard error and an exit code.
[[noreturn]] void fail_with(const char* text, int exit_code);
[[noreturn]] void fail_with_path(const char* text, const char* path, int exit_code);

// Ends the run after standard output refused a write of dump text or of
// another text whose loss would go unnoticed: exit code 7, with its message
// unless the reader of the pipe had gone.
[[noreturn]] void fail_after_refused_write();
