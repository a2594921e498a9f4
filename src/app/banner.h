// The two fixed texts of the command line: the banner and the usage text.
#pragma once

// Writes the one-line banner to standard error; the first output of every run.
void print_banner();

// Writes the usage text to standard output, one write per line.
void print_usage();
