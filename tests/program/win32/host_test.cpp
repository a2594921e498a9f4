// The Windows build on the host whose rules it was written for: standard
// input through the text stream, the file search with attribute 0 and its
// own order, paths with backslashes and drive colons, arguments that the C
// runtime leaves unexpanded, and the exit code of a file that cannot be
// opened.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "expected_dump.h"
#include "program.h"
#include "text.h"
#include "usage_text.h"

namespace {

using expected::Layout;

using expected::dump_of;
using expected::stdin_dump;
using expected::with_bytes;

// The dump shows the bytes that the text stream delivers: a CR directly
// before LF is gone, the first 1Ah ends the input, and the addresses count
// what was delivered.
TEST(WindowsHost, RedirectedTextFile) {
  const std::string text = expected::printable_bytes(0x4000);
  struct Case {
    const char* what;
    std::string input;
    std::string delivered;  // written out from the rules above
  };
  const Case cases[] = {
      {"CR LF pairs", "AB\r\nCD\r\n", "AB\nCD\n"},
      {"CR before another byte", "A\rB", "A\rB"},
      {"CR last", "AB\r", "AB\r"},
      {"1Ah at 20h", text.substr(0, 0x20) + "\x1a" + text.substr(0x21, 0x40), text.substr(0, 0x20)},
      {"CR LF pairs and a 1Ah",
       "line 1\r\nline 2\r\n\r\nCR\ralone\r\n\x1a"
       "after\r\n",
       "line 1\nline 2\n\nCR\ralone\n"},
      // The first read of the dump ends on the CR; the LF comes with the next.
      {"CR LF across the first read", with_bytes(text.substr(0, 0x3400), 13088, "\r\n"),
       with_bytes(text.substr(0, 0x3400), 13088, "\n").erase(13089, 1)},
      {"1Ah beyond the runtime's first buffers", with_bytes(text, 0x2800, "\x1a\r\n"),
       text.substr(0, 0x2800)},
  };
  for (const Case& c : cases) {
    for (const Stdin& in : {Stdin::from_file(c.input), Stdin::from_pipe(c.input, 4096, 1)}) {
      SCOPED_TRACE(std::string(c.what) + (in.kind == Stdin::file ? ", file" : ", pipe"));
      auto run = run_hexorium({}, in);
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(expected::after_banner(run.err), "");
      EXPECT_TRUE(run.out == stdin_dump(c.delivered)) << run.out.size() << " bytes out";
    }
  }
}

// A standard input that the runtime cannot read (a handle opened for
// writing only) is no end of the input: the dump closes with what arrived,
// nothing here, then the message, exit code 1, and no file argument.
TEST(WindowsHost, StandardInputThatCannotBeRead) {
  TempDir dir;
  dir.write("a.bin", expected::printable_bytes(0x20));
  auto run = run_hexorium({"a.bin"}, Stdin::write_only_file("unread"), dir.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(expected::after_banner(run.err), sjis("標準入力 を読み込めませんでした。"));
  EXPECT_EQ(run.out, stdin_dump(""));
}

const std::string start_notice =
    sjis("開始アドレスがファイルサイズを越えていますので、00000000h に設定します。\n");

// "/S100 sub\*.BIN" over a directory that holds a hidden and a system file,
// a directory and two matches: the two are dumped, in the order the search
// reports them, with the pattern's directory part and the names as stored.
class SearchDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA((dir.path() + "\\sub").c_str(), nullptr);
    CreateDirectoryA((dir.path() + "\\sub\\inner.bin").c_str(), nullptr);
    dir.write("sub\\one.bin", large);
    dir.write("sub\\TWO.BIN", small);
    set_attributes(dir.write("sub\\hidden.bin", large), FILE_ATTRIBUTE_HIDDEN);
    set_attributes(dir.write("sub\\system.bin", large), FILE_ATTRIBUTE_SYSTEM);
    dir.write("sub\\other.txt", large);
  }

  // What "/S100" and `prefix` followed by "*.BIN" give, match by match.
  void expect_dumps(const ::Run& run, const std::string& prefix) {
    std::vector<std::string> order = listed_by_the_system(dir.path() + "\\sub\\*.BIN");
    ASSERT_EQ(order.size(), 2u);
    std::string notices, out;
    for (const std::string& name : order) {
      if (name == "one.bin") {
        out += dump_of(prefix + name, large, 0x100, 0x17F);
      } else {
        notices += "\n" + prefix + name + "\n" + start_notice;
        out += dump_of(prefix + name, small, 0, 0x7F);
      }
    }
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(expected::after_banner(run.err), text_stream_bytes(notices));
    EXPECT_EQ(run.out, out);
  }

  TempDir dir;
  const std::string large = expected::printable_bytes(0x180);
  const std::string small = expected::printable_bytes(0x80);
};

TEST_F(SearchDirectory, BackslashPattern) {
  expect_dumps(run_hexorium({"/S100", "sub\\*.BIN"}, Stdin::none(), dir.path()), "sub\\");
}

TEST_F(SearchDirectory, AbsoluteAndDriveRelativePatterns) {
  const std::string absolute = dir.path() + "\\sub\\";
  expect_dumps(run_hexorium({"/S100", absolute + "*.BIN"}, Stdin::none(), dir.path()), absolute);
  // "C:sub\" is sub\ in the current directory of drive C:.
  const std::string drive = dir.path().substr(0, 2);
  ASSERT_EQ(drive[1], ':');
  expect_dumps(run_hexorium({"/S100", drive + "sub\\*.BIN"}, Stdin::none(), dir.path()),
               drive + "sub\\");
}

TEST_F(SearchDirectory, NothingButExcludedEntries) {
  for (const char* pattern : {"sub\\hidden.bin", "sub\\system.bin", "sub\\inner.bin", "sub",
                              "sub\\h*", "sub\\s*", "sub\\i*"}) {
    auto run = run_hexorium({pattern}, Stdin::none(), dir.path());
    EXPECT_EQ(run.exit_code, 0) << pattern;
    EXPECT_EQ(expected::after_banner(run.err),
              text_stream_bytes(sjis(std::string(pattern) + " が見つかりません。\n")))
        << pattern;
    EXPECT_EQ(run.out, "") << pattern;
  }
}

// The C runtime hands the wild cards over as typed: its own expansion would
// turn "sub*" into the directory's name, and the notice would show that.
TEST_F(SearchDirectory, WildCardsReachTheProgramAsTyped) {
  auto run = run_hexorium({"su*", "sub\\one.b?n", "with space*"}, Stdin::none(), dir.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(expected::after_banner(run.err),
            text_stream_bytes(sjis("su* が見つかりません。\nwith space* が見つかりません。\n")));
  EXPECT_EQ(run.out, dump_of("sub\\one.bin", large, 0, 0x17F));
}

// A file that the search finds but that cannot be opened, here because
// another process holds it without sharing: the message and exit code 1.
TEST(WindowsHost, FoundFileThatCannotBeOpened) {
  TempDir dir;
  std::string path = dir.write("locked.bin", "abc");
  HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  auto run = run_hexorium({"lock*.bin"}, Stdin::none(), dir.path());
  CloseHandle(holder);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(expected::after_banner(run.err), sjis("locked.bin がみつかりません。"));
  EXPECT_EQ(run.out, "");
}

// Standard input from NUL is the console's kind of device: not redirected.
TEST(WindowsHost, NulIsNotRedirected) {
  auto run = run_hexorium({}, Stdin::none());
  EXPECT_EQ(run.exit_code, 6);
  auto with_option = run_hexorium({"/H"}, Stdin::none());
  EXPECT_EQ(with_option.exit_code, 2);
}

// ---- Names beyond the ANSI code page ---------------------------------------

// Every name of a folder, each beside the ASCII names that a lossy
// conversion of it would give (é to e, € or an emoji to ? and ??, which are
// wild cards), and a kanji whose CP932 form ends in 5Ch, a backslash. Each
// file holds its own content, so a dump shows which file was read. The
// file-name line and the notices are CP932 text, so a name shows there with
// "?" for each character that CP932 does not hold.
class UnicodeNames : public ::testing::Test {
 protected:
  struct File {
    std::string name;   // UTF-8
    std::string shown;  // in the CP932 text
  };

  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u) << "the tests run under the ANSI code page 932: under Wine with "
                                 "LC_ALL=ja_JP.UTF-8 and that locale made (.ci/windows does both)";
    ASSERT_TRUE(CreateDirectoryW(wide(dir.path() + "\\表").c_str(), nullptr));
    for (std::size_t i = 0; i < std::size(files); ++i) dir.write(files[i].name, content(i));
  }

  static std::string content(std::size_t index) {
    return "file " + std::to_string(index) + std::string(index + 1, '#');
  }

  // The dump of the file `name` (UTF-8, as listed), found with `prefix`.
  std::string dump_of_file(const std::string& prefix, const std::string& name) {
    for (std::size_t i = 0; i < std::size(files); ++i) {
      if (files[i].name == prefix + name) {
        std::string data = content(i);
        return dump_of(files[i].shown, data, 0, static_cast<std::uint32_t>(data.size() - 1));
      }
    }
    ADD_FAILURE() << "no such file in the table: " << prefix + name;
    return "";
  }

  TempDir dir;
  const File files[10] = {
      {"é.bin", "?.bin"},
      {"e.bin", "e.bin"},
      {"x€.bin", "x?.bin"},
      {"xe.bin", "xe.bin"},
      {"한.bin", "?.bin"},
      {"😀.bin", "?.bin"},
      {"ab.bin", "ab.bin"},
      {"表.bin", sjis("表.bin")},
      {"表\\in.bin", sjis("表\\in.bin")},
      {"表\\é€.bin", sjis("表\\") + "??.bin"},
  };
};

TEST_F(UnicodeNames, EachByItsName) {
  for (const File& file : files) {
    SCOPED_TRACE(file.name);
    auto run = run_hexorium({file.name}, Stdin::none(), dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(expected::after_banner(run.err), "");
    std::size_t slash = file.name.rfind('\\');
    std::string prefix = slash == std::string::npos ? "" : file.name.substr(0, slash + 1);
    EXPECT_EQ(run.out, dump_of_file(prefix, file.name.substr(prefix.size())));
  }
}

// Every match of a wild card is dumped once, in the order the system lists
// them, each by its own content.
TEST_F(UnicodeNames, EachByWildCards) {
  struct Case {
    std::string pattern;
    std::size_t matches;
  };
  const Case cases[] = {
      {"*.bin", 8}, {"?.bin", 4},     {"x?.bin", 2},   {"??.bin", 4},
      {"*€*", 1},   {"表\\*.bin", 2}, {"表\\?€.*", 1}, {"表*", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::size_t slash = c.pattern.rfind('\\');
    std::string prefix = slash == std::string::npos ? "" : c.pattern.substr(0, slash + 1);
    std::vector<std::string> listed = listed_by_the_system(dir.path() + "\\" + c.pattern);
    EXPECT_EQ(listed.size(), c.matches);
    std::string out;
    for (const std::string& name : listed) out += dump_of_file(prefix, name);
    auto run = run_hexorium({c.pattern}, Stdin::none(), dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(expected::after_banner(run.err), "");
    EXPECT_EQ(run.out, out);
  }
}

// The notices and messages show a name or an argument in the same form.
TEST_F(UnicodeNames, InNoticesAndMessages) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  };
  const Case cases[] = {
      {{"ü*.bin", "表ü.bin"}, 0, sjis("?*.bin が見つかりません。\n表?.bin が見つかりません。\n")},
      {{"/S100", "é.bin"},
       0,
       sjis("\n?.bin\n開始アドレスがファイルサイズを越えていますので、00000000h に設定します。\n")},
      {{"/Z€"}, 5, sjis("オプションの指定が違います。[/Z?]\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    auto run = run_hexorium(c.args, Stdin::none(), dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(expected::after_banner(run.err), text_stream_bytes(c.err));
  }
}

// ---- Standard handles that the test sets itself ----------------------------

// `same_as_output` is for standard error only: the handle of standard
// output, as `2>&1` gives it.
enum class Handle { none, pipe, nul, nul_read_only, same_as_output };

struct Child {
  HANDLE process = nullptr;
  HANDLE in = nullptr;  // the harness's end of a pipe, or nullptr
  HANDLE out = nullptr;
  HANDLE err = nullptr;
};

// The child's standard handle of `kind`; for a pipe, `*ours` receives the
// harness's end.
HANDLE child_handle(Handle kind, bool input, HANDLE* ours) {
  HANDLE theirs = nullptr;
  if (kind == Handle::nul || kind == Handle::nul_read_only) {
    DWORD access = input || kind == Handle::nul_read_only ? GENERIC_READ : GENERIC_WRITE;
    theirs = CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         0, nullptr);
  } else if (kind == Handle::pipe) {
    HANDLE read_end, write_end;
    if (!CreatePipe(&read_end, &write_end, nullptr, 0)) return nullptr;
    theirs = input ? read_end : write_end;
    *ours = input ? write_end : read_end;
  }
  if (theirs != nullptr) SetHandleInformation(theirs, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return theirs;
}

// Starts the program with the standard handles given (inheritable, or
// nullptr) and closes them once the child holds its own copies; standard
// error may be the handle of standard output. The process, or nullptr.
HANDLE start_with(const std::string& args, const std::string& cwd, HANDLE in, HANDLE out,
                  HANDLE err) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring line = wide(std::string("\"") + hexorium_binary() + "\" " + args);
  PROCESS_INFORMATION process{};
  HANDLE started = nullptr;
  if (CreateProcessW(wide(hexorium_binary()).c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                     nullptr, wide(cwd).c_str(), &startup, &process)) {
    CloseHandle(process.hThread);
    started = process.hProcess;
  }
  for (HANDLE handle : {in, out, err != out ? err : nullptr}) {
    if (handle != nullptr) CloseHandle(handle);
  }
  return started;
}

Child start(const std::string& args, const std::string& cwd, Handle in, Handle out, Handle err) {
  Child child;
  HANDLE in_handle = child_handle(in, true, &child.in);
  HANDLE out_handle = child_handle(out, false, &child.out);
  HANDLE err_handle =
      err == Handle::same_as_output ? out_handle : child_handle(err, false, &child.err);
  child.process = start_with(args, cwd, in_handle, out_handle, err_handle);
  return child;
}

// A file in `dir` for the child to read or write, inheritable.
HANDLE child_file(const TempDir& dir, const char* name, DWORD access, DWORD disposition) {
  HANDLE file = CreateFileA((dir.path() + "\\" + name).c_str(), access,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  SetHandleInformation(file, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return file;
}

std::string read_to_end(HANDLE from, std::size_t limit = SIZE_MAX) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (text.size() < limit &&
         ReadFile(from, buffer, static_cast<DWORD>(std::min(sizeof buffer, limit - text.size())),
                  &got, nullptr) &&
         got > 0)
    text.append(buffer, got);
  return text;
}

int wait_for(const Child& child) {
  WaitForSingleObject(child.process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.process, &code);
  CloseHandle(child.process);
  return static_cast<int>(code);
}

// A program started without a standard handle: the dumped file comes out of
// the run as it was, the dump goes nowhere but standard output, and a dump
// that cannot be written ends with exit code 7.
TEST(WindowsHost, StandardHandlesMissingAtStart) {
  TempDir dir;
  const std::string data = expected::printable_bytes(0x30);
  const std::string path = dir.write("data.bin", data);
  const std::string failed = sjis("出力の書き込みに失敗しました。");
  struct Case {
    const char* what;
    Handle in, out, err;
    std::string args;
    int exit_code;
    std::string stdout_text;  // when standard output is a pipe
    std::string stderr_text;  // after the banner, when standard error is a pipe
  };
  const Case cases[] = {
      {"no input: not redirected", Handle::none, Handle::pipe, Handle::pipe, "data.bin", 0,
       dump_of("data.bin", data, 0, 0x2F), ""},
      {"no input, no argument: the usage", Handle::none, Handle::pipe, Handle::pipe, "", 6, "", ""},
      {"no output: the dump cannot be written", Handle::nul, Handle::none, Handle::pipe, "data.bin",
       7, "", failed},
      {"no output: --help cannot be written", Handle::nul, Handle::none, Handle::pipe,
       "--help data.bin", 7, "", failed},
      {"no error output: the dump still goes out", Handle::nul, Handle::pipe, Handle::none,
       "data.bin", 0, dump_of("data.bin", data, 0, 0x2F), ""},
      {"no handle at all", Handle::none, Handle::none, Handle::none, "data.bin data.bin", 7, "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Child child = start(c.args, dir.path(), c.in, c.out, c.err);
    ASSERT_NE(child.process, nullptr);
    std::string out = child.out != nullptr ? read_to_end(child.out) : "";
    std::string err = child.err != nullptr ? read_to_end(child.err) : "";
    EXPECT_EQ(wait_for(child), c.exit_code);
    for (HANDLE handle : {child.out, child.err}) {
      if (handle != nullptr) CloseHandle(handle);
    }
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    EXPECT_EQ(read_to_end(file), data);
    CloseHandle(file);
    if (c.out == Handle::pipe && c.args.empty()) {
      EXPECT_NE(out.find("usage    : Hexorium"), std::string::npos);
    } else if (c.out == Handle::pipe) {
      EXPECT_EQ(out, c.stdout_text);
    }
    if (c.err == Handle::pipe) {
      EXPECT_EQ(expected::after_banner(err), c.stderr_text);
    }
  }
}

// A failed write of the dump ends the run with exit code 7. A reader that
// goes away (`hexorium big.bin | more`, quit after 100 bytes) is the ordinary
// end of a pipe and ends it without a word; a handle that takes no byte, here
// NUL opened for reading only, is a real failure and says so.
TEST(WindowsHost, WritesThatFail) {
  TempDir dir;
  dir.write("big.bin", expected::printable_bytes(1 << 20));
  struct Case {
    const char* what;
    Handle out;
    std::size_t read;  // bytes the reader takes before it goes
    std::string message;
  };
  const Case cases[] = {
      {"the reader goes away", Handle::pipe, 100, ""},
      {"the reader goes away before the first byte", Handle::pipe, 0, ""},
      {"a read-only handle", Handle::nul_read_only, 0, sjis("出力の書き込みに失敗しました。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Child child = start("big.bin", dir.path(), Handle::nul, c.out, Handle::pipe);
    ASSERT_NE(child.process, nullptr);
    if (child.out != nullptr) {
      std::string head = read_to_end(child.out, c.read);
      EXPECT_EQ(head.size(), c.read);
      CloseHandle(child.out);
    }
    std::string err = read_to_end(child.err);
    CloseHandle(child.err);
    EXPECT_EQ(wait_for(child), 7);
    EXPECT_EQ(expected::after_banner(err), c.message);
  }
}

// ---- Messages in print order ----------------------------------------------

// Standard error and standard output one handle (`> all.txt 2>&1`, `2>&1 |`):
// the banner, the name line and its notice, the dump and the notice of the
// next argument arrive in the order printed, and the usage text after the
// banner; no stream buffer holds a message back until the end.
TEST(WindowsHost, MessagesInPrintOrder) {
  TempDir dir;
  const std::string data = expected::printable_bytes(0x30);
  dir.write("s.bin", data);
  struct Case {
    const char* args;
    int exit_code;
    std::string after_banner;
  };
  const Case cases[] = {
      {"/E100 s.bin nothere.bin", 0,
       text_stream_bytes(sjis("\ns.bin\n終了アドレスがファイルサイズを越えていますので、"
                              "0000002fh に設定します。\n")) +
           dump_of("s.bin", data, 0, 0x2F) +
           text_stream_bytes(sjis("nothere.bin が見つかりません。\n"))},
      {"/?", 6, text_stream_bytes(usage_text())},
  };
  for (const Case& c : cases) {
    for (bool to_file : {true, false}) {
      SCOPED_TRACE(std::string(c.args) + (to_file ? " > all.txt 2>&1" : " 2>&1 |"));
      HANDLE ours = nullptr;
      HANDLE in = child_handle(Handle::nul, true, &ours);
      HANDLE out = to_file ? child_file(dir, "all.txt", GENERIC_WRITE, CREATE_ALWAYS)
                           : child_handle(Handle::pipe, false, &ours);
      ASSERT_NE(out, nullptr);
      HANDLE process = start_with(c.args, dir.path(), in, out, out);
      ASSERT_NE(process, nullptr);
      std::string all = to_file ? "" : read_to_end(ours);
      if (ours != nullptr) CloseHandle(ours);
      EXPECT_EQ(wait_for(Child{process}), c.exit_code);
      if (to_file) all = file_content(dir.path() + "\\all.txt");
      EXPECT_TRUE(expected::has_banner(all)) << all.substr(0, 80);
      EXPECT_EQ(expected::after_banner(all), c.after_banner);
    }
  }
}

// Reads the pipe until a line end has arrived, for at most `ms` milliseconds:
// a text that a stream buffer held back would never come.
std::string read_line_within(HANDLE pipe, DWORD ms) {
  std::string text;
  const DWORD begun = GetTickCount();
  while (text.find('\n') == std::string::npos && GetTickCount() - begun < ms) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) break;
    if (available == 0) {
      Sleep(10);
      continue;
    }
    char buffer[256];
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr)) break;
    text.append(buffer, got);
  }
  return text;
}

// A message that has been printed is out of the process: the banner arrives
// while the program waits for more of standard input (a pipe held open), and
// killing the process then loses nothing of it.
TEST(WindowsHost, MessageArrivedBeforeTheProcessIsKilled) {
  TempDir dir;
  Child child = start("", dir.path(), Handle::pipe, Handle::pipe, Handle::pipe);
  ASSERT_NE(child.process, nullptr);
  std::string err = read_line_within(child.err, 30000);
  TerminateProcess(child.process, 99);
  err += read_to_end(child.err);
  EXPECT_EQ(wait_for(child), 99);
  for (HANDLE handle : {child.in, child.out, child.err}) CloseHandle(handle);
  EXPECT_TRUE(expected::has_banner(err)) << err;
  EXPECT_EQ(expected::after_banner(err), "");
  EXPECT_EQ(err.substr(err.size() - 2), "\r\n");
}

// ---- Standard input that is standard output ------------------------------

// Standard input a file that standard output writes too, through the same
// name or a hard link, appending, truncated or opened for reading and
// writing: the dump would read its own output back for ever, so the run is
// refused before anything is dumped and no file argument is handled.
// Another file as standard output is no such case.
TEST(WindowsHost, StandardInputThatIsStandardOutput) {
  const std::string data = expected::printable_bytes(13089 * 2);  // more than a chunk
  const std::string same_file = sjis("標準入力 と 標準出力 が同じファイルです。");
  struct Case {
    const char* what;
    const char* out_name;
    DWORD access;
    DWORD disposition;
    bool refused;
  };
  const Case cases[] = {
      {"< f >> f", "f", FILE_APPEND_DATA, OPEN_EXISTING, true},
      {"< f > f", "f", GENERIC_WRITE, TRUNCATE_EXISTING, true},
      {"< f 1<> f", "f", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, true},
      {"< f >> a hard link of f", "link", FILE_APPEND_DATA, OPEN_EXISTING, true},
      {"< f > g", "g", GENERIC_WRITE, CREATE_ALWAYS, false},
  };
  for (const Case& c : cases) {
    for (const char* args : {"", "a.bin"}) {
      SCOPED_TRACE(std::string(c.what) + " " + args);
      TempDir dir;
      const std::string f = dir.write("f", data);
      dir.write("a.bin", "file");
      ASSERT_TRUE(CreateHardLinkA((dir.path() + "\\link").c_str(), f.c_str(), nullptr));
      HANDLE in = child_file(dir, "f", GENERIC_READ, OPEN_EXISTING);
      HANDLE out = child_file(dir, c.out_name, c.access, c.disposition);
      ASSERT_NE(in, nullptr);
      ASSERT_NE(out, nullptr);
      HANDLE ours = nullptr;
      HANDLE err = child_handle(Handle::pipe, false, &ours);
      HANDLE process = start_with(args, dir.path(), in, out, err);
      ASSERT_NE(process, nullptr);
      std::string text = read_to_end(ours);
      CloseHandle(ours);
      int code = wait_for(Child{process});
      if (c.refused) {
        EXPECT_EQ(code, 1);
        EXPECT_EQ(expected::after_banner(text), same_file);
        // Nothing was written to it; the truncation came before the start.
        EXPECT_EQ(file_content(f), c.disposition == TRUNCATE_EXISTING ? "" : data);
      } else {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(expected::after_banner(text), "");
        EXPECT_EQ(file_content(f), data);
        const std::string g = file_content(dir.path() + "\\g");
        EXPECT_EQ(g.compare(0, stdin_dump(data).size(), stdin_dump(data)), 0);
      }
    }
  }
}

}  // namespace
