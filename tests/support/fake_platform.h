// An in-memory stand-in for src/platform, linked into the unit tests in place
// of the host implementation. Files, standard input and both output streams
// live in memory; allocations, stream buffers, reads and writes can be
// refused or cut at the n-th call, so every failure path can be reached.
//
// exit_process() throws FakeExit, so a test can run code that ends the
// process and then inspect what it left behind (use run_guarded()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

struct FakeExit {
  int code;
};

struct FakeFile {
  std::string bytes;
  bool can_open = true;            // false: the search finds it, the open is refused
  bool open_needs_memory = false;  // the open is refused for want of memory
};

struct FakeState {
  // What went out.
  std::string stdout_raw;                       // dump text, from write_stdout_raw/_pieces
  std::vector<std::size_t> raw_writes;          // size of every such call (pieces: their sum)
  std::vector<std::string> path_pieces;         // each piece written with is_path set
  std::string stdout_text;                      // write_text/write_path on standard output
  std::vector<std::string> stdout_text_writes;  // each of those writes on its own
  std::string stderr_text;                      // write_text/write_path on standard error
  std::string stdout_all;                       // both kinds of standard output, in order

  // Colour: what stdout_shows_colour() answers, and whether colour was
  // asked for outright (prepare_stdout_colour()).
  bool shows_colour = false;
  bool colour_prepared = false;

  // Standard input.
  int stdin_redirected = 0;
  bool stdin_is_stdout = false;  // standard input is the file standard output writes
  std::string stdin_bytes;
  std::size_t stdin_offset = 0;
  std::vector<std::size_t> stdin_reads;  // sizes asked for
  // Decides how many bytes a read of standard input delivers at most; index
  // counts those reads from 0. Unset: as many as are left. A read cut short
  // is the end of the input, unless it is the failing one below.
  std::function<std::size_t(std::size_t index, std::size_t asked)> limit_stdin_read;
  // The read with this index (from 0) delivers what its limit lets through
  // and then reports a failure; -1: none fails. A failing read never fills
  // its request.
  long fail_stdin_read_at = -1;

  // Files, by path as the program opens them ("dir/name").
  std::map<std::string, FakeFile> files;
  // The host's answer to absolute_paths_begin_with_slash(): Linux's by
  // default, as the fake's paths take "/"; false gives Windows' command line.
  bool slash_paths = true;

  // Memory: decides each request; index counts requests from 0.
  std::function<bool(std::size_t index, std::size_t size)> refuse_allocation;
  std::vector<std::size_t> allocations;      // every size asked for
  std::map<void*, std::size_t> live_blocks;  // blocks not yet released
  // The search takes its blocks through the same call, as the host's does:
  // one for its list at find_first and one for every match it reports. A
  // refused one makes the step report search_no_memory.
  std::set<std::size_t> search_allocations;  // indices of the search's requests
  std::set<void*> search_blocks;             // the search's blocks not yet released

  // File streams.
  std::function<bool(std::size_t size)> refuse_stream_buffer;
  std::vector<std::size_t> stream_buffer_requests;
  std::vector<std::uint64_t> seeks;
  bool refuse_seek = false;               // every seek fails and leaves the position as it was
  std::vector<std::size_t> stream_reads;  // sizes asked for
  // Decides how many bytes a stream read delivers at most; index counts
  // stream reads from 0. Unset: as many as the file holds.
  std::function<std::size_t(std::size_t index, std::size_t asked)> limit_stream_read;
  int open_streams = 0;

  // Raw writes: the write with this index (from 0) and every later one fail.
  long fail_raw_write_from = -1;
  // Texts on standard output: the write with this index (from 0) and every
  // later one are refused.
  long fail_text_write_from = -1;
  // The refused writes of either kind come from a pipe whose reader has gone.
  bool reader_gone = false;
  // Raw writes are accepted and not recorded at all, so a benchmark that
  // renders millions of chunks does not grow the captures without bound.
  bool discard_stdout = false;
};

FakeState& fake();  // the one state the fake platform works on
void reset_fake();  // a fresh state (and fresh option settings)

// Runs `body`; returns the exit code it ended with through exit_process(),
// or -1 when it returned normally.
int run_guarded(const std::function<void()>& body);
