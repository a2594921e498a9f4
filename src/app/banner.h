// The fixed texts of the command line: the banner, the usage text, and what
// --help and --version show.
#pragma once

// Writes the one-line banner to standard error; the first output of every run.
void print_banner();

// Writes the usage text to standard output, one write per line.
void print_usage();

// --help: the usage text, then the long options, on standard output as the
// usage text goes; the run ends with exit code 0, or with 7 when standard
// output refuses the text.
[[noreturn]] void show_help();

// --version: the program's name and version, its copyright and licence, one
// line each; ends the run as show_help does.
[[noreturn]] void show_version();
