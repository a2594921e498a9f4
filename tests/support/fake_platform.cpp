/*
 * Answers the program's platform calls out of one in-memory FakeState, which a test fills through
 * fake() beforehand and inspects afterwards. Reads and allocations log their request first, and
 * the length of the log before the call is the index by which a test refuses or shortens them.
 * Open searches and streams are tracked outside the state, because exit_process() throws and can
 * leave them behind. reset_fake() frees those leftovers and installs a fresh state, so references
 * taken from fake() before it are dead afterwards.
 */
#include "fake_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform.h"
#include "settings.h"

namespace {

// Replaced as a whole by reset_fake(), never cleared field by field, so a field added to FakeState
// starts every case at its initializer.
FakeState* current = new FakeState;

// find_first() collects all names at once, in the sorted order of the files map, so a file added
// during a search is not found by it.
struct FakeSearch {
  std::vector<std::string> names;
  std::size_t next = 0;
  void* list_block = nullptr;   // what the host's search holds for its list
  char* match_block = nullptr;  // the current match's name
};

// Searches not yet closed: code that ends the process in the middle of a
// search never closes it, so reset_fake() does.
std::set<FakeSearch*> open_searches;

// The fake's search is deliberately simple: "*" in the last component
// matches every file of that directory, anything else one file exactly.
bool fake_matches(const std::string& pattern, const std::string& path) {
  std::size_t dir = pattern.rfind('/');
  std::string prefix = dir == std::string::npos ? "" : pattern.substr(0, dir + 1);
  std::string last = pattern.substr(prefix.size());
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  std::string rest = path.substr(prefix.size());
  if (rest.find('/') != std::string::npos) return false;
  return last == "*" || last == rest;
}

void* allocate_for_search(std::size_t size) {
  // Must precede allocate_block(), which extends the log: the present length is the index this
  // request is about to get. A refused request is marked too.
  current->search_allocations.insert(current->allocations.size());
  void* block = allocate_block(size);
  if (block != nullptr) current->search_blocks.insert(block);
  return block;
}

void release_for_search(void* block) {
  current->search_blocks.erase(block);
  release_block(block);
}

// Releases the previous match before asking for the next block, so a search holds at most one
// match and the earlier record->name dangles after each step that finds another name.
int store_match(SearchRecord* record) {
  auto* search = static_cast<FakeSearch*>(record->state);
  // The state is null after a refused list block or after find_close(). A finished search gives
  // the same answer however often it is asked.
  if (search == nullptr || search->next >= search->names.size()) return search_none;
  const std::string& path = search->names[search->next++];
  std::size_t dir = path.rfind('/');
  std::string name = path.substr(dir == std::string::npos ? 0 : dir + 1);
  release_for_search(search->match_block);
  search->match_block = static_cast<char*>(allocate_for_search(name.size() + 1));
  // match_block is null here and the name already counts as passed; find_close() still has the
  // list block to release.
  if (search->match_block == nullptr) return search_no_memory;
  std::memcpy(search->match_block, name.c_str(), name.size() + 1);
  record->name = search->match_block;
  record->size = current->files[path].bytes.size();
  return search_match;
}

}  // namespace

// Keeps the path, not the bytes: read_stream() looks the file up at each read, so a change a test
// makes in between shows.
struct FileStream {
  std::string path;
  std::size_t position = 0;
};

namespace {

// Streams not yet closed: a process end in the middle of a dump (a failed
// write) never closes its stream, so reset_fake() does.
std::set<FileStream*> unclosed_streams;

}  // namespace

FakeState& fake() {
  return *current;
}

void reset_fake() {
  // Has to run before the state is deleted, as the map is part of it. Blocks of open searches are
  // in this map too, so the next loop deletes only the FakeSearch objects.
  for (auto& block : current->live_blocks) std::free(block.first);
  for (FakeSearch* search : open_searches) delete search;
  open_searches.clear();
  for (FileStream* stream : unclosed_streams) delete stream;
  unclosed_streams.clear();
  delete current;
  current = new FakeState;
  reset_settings();
}

// Only FakeExit is caught; any other exception passes on to the caller.
int run_guarded(const std::function<void()>& body) {
  try {
    body();
  } catch (const FakeExit& exit) {
    return exit.code;
  }
  return -1;
}

// ---- the platform interface ----

bool write_stdout_raw(const char* data, std::size_t size) {
  // Discarded writes take no index, so fail_raw_write_from cannot refuse them.
  if (current->discard_stdout) return true;
  long index = static_cast<long>(current->raw_writes.size());
  // A refused write is logged by size but captured nowhere: with fail_raw_write_from at 2, the
  // first failure leaves three sizes here and the bytes of two writes.
  current->raw_writes.push_back(size);
  if (current->fail_raw_write_from >= 0 && index >= current->fail_raw_write_from) return false;
  current->stdout_raw.append(data, size);
  current->stdout_all.append(data, size);
  return true;
}

// The pieces of one block count as one write, as they do on the host.
bool write_stdout_pieces(const OutputPiece* pieces, std::size_t count) {
  std::string block;
  for (std::size_t i = 0; i < count; ++i) {
    block.append(pieces[i].data, pieces[i].size);
    // Recorded before the write is tried, so the paths of a refused block appear as well.
    if (pieces[i].is_path && !current->discard_stdout)
      current->path_pieces.emplace_back(pieces[i].data, pieces[i].size);
  }
  return write_stdout_raw(block.data(), block.size());
}

bool output_reader_gone() {
  return current->reader_gone;
}

bool write_text(TextStream stream, const char* text) {
  if (stream == TextStream::standard_output) {
    // Every write before the first refused one went out, so the count of
    // those is the index of this one.
    long index = static_cast<long>(current->stdout_text_writes.size());
    if (current->fail_text_write_from >= 0 && index >= current->fail_text_write_from) return false;
    current->stdout_text += text;
    current->stdout_text_writes.push_back(text);
    current->stdout_all += text;
  } else {
    current->stderr_text += text;
  }
  return true;
}

void write_path(TextStream stream, const char* path) {
  // The result is dropped: a refused path on standard output shows only by its absence from the
  // captures.
  write_text(stream, path);
}

bool stdout_shows_colour() {
  return current->shows_colour;
}

void prepare_stdout_colour() {
  current->colour_prepared = true;
}

int stdin_redirected() {
  return current->stdin_redirected;
}

bool stdin_is_stdout() {
  return current->stdin_is_stdout;
}

StdinRead read_stdin(void* buffer, std::size_t size) {
  std::size_t index = current->stdin_reads.size();
  current->stdin_reads.push_back(size);
  // stdin_offset must stay within stdin_bytes, or this unsigned subtraction wraps.
  std::size_t left = current->stdin_bytes.size() - current->stdin_offset;
  std::size_t count = std::min(size, left);
  if (current->limit_stdin_read) count = std::min(count, current->limit_stdin_read(index, size));
  bool failed = static_cast<long>(index) == current->fail_stdin_read_at;
  // Keeps a failing read short of its request: 16 asked with 20 left delivers 15. The test for
  // size keeps a request of 0 from wrapping.
  if (failed && count == size && size > 0) --count;
  std::memcpy(buffer, current->stdin_bytes.data() + current->stdin_offset, count);
  current->stdin_offset += count;
  return {count, failed};
}

// The size of the block the search takes for its list.
constexpr std::size_t search_list_size = 24;

int find_first(const char* pattern, SearchRecord* record) {
  // Asked for before anything else is built, so a refusal leaves a null state and nothing for
  // find_close() to release.
  void* list = allocate_for_search(search_list_size);
  record->state = nullptr;
  if (list == nullptr) return search_no_memory;
  auto* search = new FakeSearch;
  open_searches.insert(search);
  search->list_block = list;
  for (const auto& file : current->files) {
    if (fake_matches(pattern, file.first)) search->names.push_back(file.first);
  }
  record->state = search;
  // Even when this reports no match or no memory, the search stays open and holds its list block
  // until find_close().
  return store_match(record);
}

int find_next(SearchRecord* record) {
  return store_match(record);
}

void find_close(SearchRecord* record) {
  auto* search = static_cast<FakeSearch*>(record->state);
  if (search != nullptr) {
    release_for_search(search->list_block);
    release_for_search(search->match_block);
  }
  // Erasing and deleting null do nothing, so closing after a refused find_first(), or closing
  // twice, is harmless.
  open_searches.erase(search);
  delete search;
  record->state = nullptr;
}

std::size_t directory_part_length(const char* pattern) {
  const char* slash = std::strrchr(pattern, '/');
  return slash == nullptr ? 0 : static_cast<std::size_t>(slash - pattern) + 1;
}

bool absolute_paths_begin_with_slash() {
  return current->slash_paths;
}

FileStream* open_binary(const char* path, OpenFailure* failure) {
  auto found = current->files.find(path);
  *failure = OpenFailure::cannot_open;
  // Looked up with find(), as indexing the map would create the missing file. The failure value
  // has meaning only when null is returned.
  if (found == current->files.end() || !found->second.can_open) return nullptr;
  if (found->second.open_needs_memory) {
    *failure = OpenFailure::no_memory;
    return nullptr;
  }
  ++current->open_streams;
  auto* stream = new FileStream{path, 0};
  unclosed_streams.insert(stream);
  return stream;
}

bool set_stream_buffer(FileStream*, std::size_t size) {
  current->stream_buffer_requests.push_back(size);
  return !(current->refuse_stream_buffer && current->refuse_stream_buffer(size));
}

bool seek_stream(FileStream* stream, std::uint64_t offset) {
  // Refused seeks are logged too. An accepted offset may lie past the end of the file.
  current->seeks.push_back(offset);
  if (current->refuse_seek) return false;
  stream->position = static_cast<std::size_t>(offset);
  return true;
}

std::size_t read_stream(FileStream* stream, void* buffer, std::size_t size) {
  std::size_t index = current->stream_reads.size();
  current->stream_reads.push_back(size);
  const std::string& bytes = current->files[stream->path].bytes;
  // At position 40 of a 16-byte file nothing is left; a plain subtraction would wrap to a huge
  // count.
  std::size_t left = stream->position < bytes.size() ? bytes.size() - stream->position : 0;
  std::size_t count = std::min(size, left);
  if (current->limit_stream_read) count = std::min(count, current->limit_stream_read(index, size));
  std::memcpy(buffer, bytes.data() + stream->position, count);
  stream->position += count;
  return count;
}

void close_stream(FileStream* stream) {
  --current->open_streams;
  unclosed_streams.erase(stream);
  delete stream;
}

void* allocate_block(std::size_t size) {
  std::size_t index = current->allocations.size();
  // Refused requests keep their index: when only index 0 is refused, a retry arrives as index 1
  // and succeeds.
  current->allocations.push_back(size);
  if (current->refuse_allocation && current->refuse_allocation(index, size)) return nullptr;
  // Exactly the size asked for, so that the sanitizers see any overrun.
  void* block = std::malloc(size == 0 ? 1 : size);
  // A request for 0 bytes gets a block of one byte but is recorded with size 0.
  current->live_blocks[block] = size;
  return block;
}

// Blocks taken by the search go through release_for_search() instead, or their pointers would
// linger in search_blocks.
void release_block(void* block) {
  if (block == nullptr) return;
  current->live_blocks.erase(block);
  std::free(block);
}

void exit_process(int code) {
  throw FakeExit{code};
}

// The standard streams of the fake are always there.
void start_process() {}
