// The harness of program.h for Windows: the built hexorium.exe started with
// CreateProcess, its standard handles from files, pipes and NUL. Arguments,
// names and paths are UTF-8 here, as the tests are written, and reach the
// system through its UTF-16 calls, so that any name can be made and passed.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "program.h"

std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return L"";
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                   static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) throw std::runtime_error("not UTF-8: " + utf8);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      out.data(), length);
  return out;
}

std::string utf8(const std::wstring& text) {
  if (text.empty()) return "";
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length,
                      nullptr, nullptr);
  return out;
}

namespace {

// The build names the binary by its path on the building system; under Wine
// that is a Unix path, which Wine's own call turns into a drive path.
std::string windows_path_of(const char* path) {
  if (path[0] != '/') return path;
  using DosName = WCHAR* (*)(const char*);
  auto dos_name = reinterpret_cast<DosName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
  if (dos_name == nullptr) return std::string("Z:") + path;
  WCHAR* dos = dos_name(path);
  if (dos == nullptr) return std::string("Z:") + path;
  std::string converted = utf8(dos);
  HeapFree(GetProcessHeap(), 0, dos);
  return converted;
}

// One argument as the C runtime's command-line parser reads it back:
// quoted when it holds blanks or quotes (or is empty), a quote escaped with
// a backslash, and the backslashes before a quote doubled.
void append_argument(std::string& line, const std::string& argument) {
  if (!line.empty()) line += ' ';
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, '\\');
  line += '"';
}

std::runtime_error failure(const std::string& what) {
  return std::runtime_error(what + " failed, error " + std::to_string(GetLastError()));
}

// A handle the child inherits; the parent's other handles stay its own, so
// that a pipe's end is closed when the child and the harness close theirs.
HANDLE inheritable(HANDLE handle) {
  if (!SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
    throw failure("SetHandleInformation");
  return handle;
}

void make_pipe(HANDLE* read_end, HANDLE* write_end) {
  if (!CreatePipe(read_end, write_end, nullptr, 0)) throw failure("CreatePipe");
}

void read_all(HANDLE from, std::string* into) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) into->append(buffer, got);
}

void feed(HANDLE to, const std::string& data, std::size_t piece, unsigned pause_ms) {
  std::size_t done = 0;
  if (piece == 0) piece = data.size();
  while (done < data.size()) {
    DWORD length = static_cast<DWORD>(std::min(piece, data.size() - done));
    DWORD put = 0;
    if (!WriteFile(to, data.data() + done, length, &put, nullptr)) break;  // stopped reading
    done += put;
    if (pause_ms != 0) Sleep(pause_ms);
  }
  CloseHandle(to);
}

HANDLE open_for(const std::string& path, DWORD access, DWORD disposition) {
  HANDLE handle = CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw failure("CreateFile " + path);
  return handle;
}

void write_whole(HANDLE file, std::string_view content, const std::string& path) {
  std::size_t done = 0;
  while (done < content.size()) {
    DWORD length = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 30));
    DWORD put = 0;
    if (!WriteFile(file, content.data() + done, length, &put, nullptr) || put == 0) {
      CloseHandle(file);
      throw failure("WriteFile " + path);
    }
    done += put;
  }
}

std::string temp_directory() {
  WCHAR path[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, path);
  if (length == 0 || length > MAX_PATH) throw failure("GetTempPath");
  return utf8(path);  // ends with a backslash
}

std::string unique_name(const char* stem) {
  static unsigned counter = 0;
  return stem + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()) + "-" +
         std::to_string(++counter);
}

// What stands in the child's place of standard input, and what the harness
// keeps until the run is over.
struct InputSide {
  HANDLE child = nullptr;
  HANDLE feeder_end = nullptr;
  std::string file;
};

InputSide prepare_input(const Stdin& in) {
  InputSide side;
  switch (in.kind) {
    case Stdin::dev_null:
      side.child = open_for("NUL", GENERIC_READ, OPEN_EXISTING);
      break;
    case Stdin::file:
    case Stdin::write_only: {
      side.file = temp_directory() + unique_name("hexorium-stdin-");
      HANDLE writer = open_for(side.file, GENERIC_WRITE, CREATE_ALWAYS);
      write_whole(writer, in.bytes, side.file);
      CloseHandle(writer);
      side.child =
          open_for(side.file, in.kind == Stdin::file ? GENERIC_READ : GENERIC_WRITE, OPEN_EXISTING);
      break;
    }
    case Stdin::pipe:
      make_pipe(&side.child, &side.feeder_end);
      break;
    case Stdin::closed:
      break;
    case Stdin::reset_socket:
      throw failure("no reset socket on this host");
  }
  if (side.child != nullptr) inheritable(side.child);
  return side;
}

HANDLE prepare_output(const std::string& stdout_path) {
  // Opened for reading only, NUL refuses every write.
  if (stdout_path == failing_stdout_path) return open_for("NUL", GENERIC_READ, OPEN_EXISTING);
  return open_for(stdout_path, GENERIC_WRITE, CREATE_ALWAYS);
}

}  // namespace

const char* hexorium_binary() {
  static const std::string path = windows_path_of(HEXORIUM_BINARY);
  return path.c_str();
}

Run run_hexorium(const std::vector<std::string>& args, const Stdin& in, const std::string& cwd,
                 const std::string& stdout_path) {
  std::string line;
  append_argument(line, hexorium_binary());
  for (const auto& argument : args) append_argument(line, argument);

  InputSide input = prepare_input(in);
  HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
  if (stdout_path.empty()) {
    make_pipe(&out_read, &out_write);
  } else {
    out_write = prepare_output(stdout_path);
  }
  make_pipe(&err_read, &err_write);
  inheritable(out_write);
  inheritable(err_write);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.child;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  std::wstring wide_line = wide(line);
  BOOL started =
      CreateProcessW(wide(hexorium_binary()).c_str(), wide_line.data(), nullptr, nullptr, TRUE, 0,
                     nullptr, cwd.empty() ? nullptr : wide(cwd).c_str(), &startup, &process);
  DWORD start_error = GetLastError();
  // The child holds its own copies now; the harness's must go, so that the
  // pipes end when the child does.
  if (input.child != nullptr) CloseHandle(input.child);
  CloseHandle(out_write);
  CloseHandle(err_write);
  if (!started) {
    if (out_read != nullptr) CloseHandle(out_read);
    CloseHandle(err_read);
    if (input.feeder_end != nullptr) CloseHandle(input.feeder_end);
    if (!input.file.empty()) DeleteFileW(wide(input.file).c_str());
    throw std::runtime_error("cannot start " + std::string(hexorium_binary()) + ", error " +
                             std::to_string(start_error));
  }
  CloseHandle(process.hThread);

  Run run;
  std::thread feeder;
  if (input.feeder_end != nullptr)
    feeder = std::thread(feed, input.feeder_end, std::cref(in.bytes), in.piece, in.pause_ms);
  std::thread error_reader(read_all, err_read, &run.err);
  if (out_read != nullptr) read_all(out_read, &run.out);
  error_reader.join();
  if (feeder.joinable()) feeder.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  if (out_read != nullptr) CloseHandle(out_read);
  CloseHandle(err_read);
  if (!input.file.empty()) DeleteFileW(wide(input.file).c_str());

  // An unhandled exception ends a process with its NTSTATUS code, the
  // counterpart of a signal.
  if (code >= 0xC0000000u) {
    run.signal = static_cast<int>(code & 0x7FFFFFFF);
  } else {
    run.exit_code = static_cast<int>(code);
  }
  return run;
}

TempDir::TempDir() {
  path_ = temp_directory() + unique_name("hexorium-test-");
  if (!CreateDirectoryW(wide(path_).c_str(), nullptr)) throw failure("CreateDirectory " + path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only, hidden and system files resist removal; make them plain first.
  const std::filesystem::path root(wide(path_));
  std::filesystem::recursive_directory_iterator entry(root, ignored), end;
  for (; entry != end; entry.increment(ignored)) {
    SetFileAttributesW(entry->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(root, ignored);
}

std::string TempDir::write(const std::string& name, std::string_view content) const {
  std::string full = path_ + "\\" + name;
  HANDLE file = open_for(full, GENERIC_WRITE, CREATE_ALWAYS);
  write_whole(file, content, full);
  CloseHandle(file);
  return full;
}

std::vector<std::string> listed_by_the_system(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(wide(pattern).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  constexpr DWORD excluded =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if ((entry.dwFileAttributes & excluded) == 0) names.push_back(utf8(entry.cFileName));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return names;
}

void set_attributes(const std::string& path, unsigned long attributes) {
  if (!SetFileAttributesA(path.c_str(), attributes)) throw failure("SetFileAttributes " + path);
}
