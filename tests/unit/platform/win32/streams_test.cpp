// The Windows standard streams and file streams: standard input through the
// C runtime's text stream (CR before LF dropped, the first 1Ah ends it), the
// device query, dump text in binary and messages with CR LF on standard
// output, failing writes, and binary file streams with 64-bit positions.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"
#include "program.h"

namespace {

// Printable filler that holds neither CR, LF nor 1Ah.
std::string plain_text(std::size_t size) {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('!' + (i * 7 + i / 64) % 90);
  return text;
}

// Puts descriptor `fd` (or nothing, for -1) in place of descriptor `target`
// for the life of the object; `fd` itself is closed.
class Redirect {
 public:
  Redirect(int fd, int target) : target_(target), saved_(_dup(target)) {
    std::fflush(nullptr);  // what the streams hold belongs to the old descriptor
    if (fd >= 0) {
      _dup2(fd, target);
      _close(fd);
    } else {
      _close(target);
    }
    if (target == 0) clearerr(stdin);
  }
  ~Redirect() {
    std::fflush(nullptr);
    _dup2(saved_, target_);
    _close(saved_);
    if (target_ == 0) clearerr(stdin);
  }

 private:
  int target_;
  int saved_;
};

std::string read_whole(const std::string& path) {
  std::string content;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(cannot open)";
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    content.append(buffer, got);
  CloseHandle(file);
  return content;
}

int open_text(const std::string& path, int flags) {
  return _open(path.c_str(), flags | _O_TEXT, _S_IREAD | _S_IWRITE);
}

// What the text stream should deliver of `input`: a CR directly before LF
// dropped, nothing from the first 1Ah on.
std::string as_text_stream(const std::string& input) {
  std::string delivered;
  for (std::size_t i = 0; i < input.size() && input[i] != '\x1a'; ++i) {
    if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') continue;
    delivered += input[i];
  }
  return delivered;
}

// Reads standard input to its end in requests of `piece` bytes; the first
// request may differ, as the dump's first read does. A request that comes
// back short ends the input; one more must then deliver nothing.
std::string read_all_stdin(std::size_t first, std::size_t piece) {
  std::string delivered;
  std::vector<char> buffer(std::max(first, piece));
  for (std::size_t want = first;; want = piece) {
    StdinRead got = read_stdin(buffer.data(), want);
    EXPECT_FALSE(got.failed);
    delivered.append(buffer.data(), got.count);
    if (got.count < want) break;
  }
  StdinRead after = read_stdin(buffer.data(), piece);
  EXPECT_EQ(after.count, 0u) << "a read after the end";
  EXPECT_FALSE(after.failed);
  return delivered;
}

// Input that holds CR LF pairs on every side of the runtime's 4096-byte reads
// and of the dump's requests, lone CRs, and a 1Ah far in, after which more
// CR LF pairs and text follow.
std::string long_text_input() {
  std::string input = plain_text(30000);
  for (std::size_t at : {100u, 4094u, 4095u, 8191u, 13087u, 13088u, 13089u, 16383u, 26175u}) {
    input[at] = '\r';
    input[at + 1] = '\n';
  }
  input[500] = '\r';  // a CR before another byte
  input[4096 * 3 - 1] = '\r';
  input[20000] = '\x1a';
  input[20100] = '\r';
  input[20101] = '\n';
  return input;
}

TEST(StandardInputWin32, TextStreamFromAFile) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string input;
  };
  const Case cases[] = {
      {"CR LF pairs", "AB\r\nCD\r\n"},
      {"CR before another byte", "A\rB"},
      {"CR last", "AB\r"},
      {"CR CR LF", "\r\r\n"},
      {"LF CR", "\n\r"},
      {"1Ah at 20h", plain_text(0x20) + "\x1a" + "after\r\n"},
      {"1Ah first",
       "\x1a"
       "AB"},
      {"empty", ""},
      {"long", long_text_input()},
  };
  // One byte at a time, the runtime's own buffer size, and the dump's
  // requests without options.
  const std::size_t pieces[][2] = {{1, 1}, {4096, 4096}, {13089, 13088}, {100000, 100000}};
  for (const Case& c : cases) {
    std::string path = dir.write("in.txt", c.input);
    for (const auto& piece : pieces) {
      SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(piece[1]));
      Redirect redirect(open_text(path, _O_RDONLY), 0);
      EXPECT_EQ(read_all_stdin(piece[0], piece[1]), as_text_stream(c.input));
    }
  }
}

// A pipe whose writer splits the input between a CR and its LF, and pauses
// there: the CR is still dropped, and the dump still gets full requests.
TEST(StandardInputWin32, TextStreamFromAPipeInPieces) {
  const std::string input = long_text_input();
  HANDLE read_end, write_end;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  std::thread writer([&] {
    std::size_t at = 0;
    for (std::size_t cut : {std::size_t{95}, std::size_t{101}, std::size_t{4095},
                            std::size_t{13088}, std::size_t{20001}, input.size()}) {
      DWORD put = 0;
      WriteFile(write_end, input.data() + at, static_cast<DWORD>(cut - at), &put, nullptr);
      at = cut;
      Sleep(20);
    }
    CloseHandle(write_end);
  });
  {
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(read_end), _O_RDONLY | _O_TEXT);
    Redirect redirect(fd, 0);
    EXPECT_EQ(read_all_stdin(13089, 13088), as_text_stream(input));
  }
  writer.join();
}

// The runtime's error flag tells a failed read from the end of the input:
// a descriptor open for writing only cannot be read at all.
TEST(StandardInputWin32, ReadThatFails) {
  TempDir dir;
  std::string path = dir.write("in.txt", "never read");
  Redirect redirect(open_text(path, _O_WRONLY), 0);
  char buffer[16];
  StdinRead got = read_stdin(buffer, sizeof buffer);
  EXPECT_EQ(got.count, 0u);
  EXPECT_TRUE(got.failed);
}

TEST(StandardInputWin32, RedirectedForFilesAndPipesOnly) {
  TempDir dir;
  std::string path = dir.write("in.txt", "x");
  {
    Redirect redirect(open_text(path, _O_RDONLY), 0);
    EXPECT_EQ(stdin_redirected(), 1);
  }
  {
    HANDLE read_end, write_end;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    Redirect redirect(_open_osfhandle(reinterpret_cast<intptr_t>(read_end), _O_RDONLY), 0);
    EXPECT_EQ(stdin_redirected(), 1);
    CloseHandle(write_end);
  }
  {
    Redirect redirect(_open("NUL", _O_RDONLY), 0);
    EXPECT_EQ(stdin_redirected(), 0);
  }
  {
    Redirect redirect(-1, 0);
    EXPECT_EQ(stdin_redirected(), -1);
  }
}

// Standard output into a file: dump text goes out byte for byte, the text
// stream's LF becomes CR LF, and the two keep their order.
TEST(ConsoleOutputWin32, DumpTextRawMessagesWithCrLf) {
  TempDir dir;
  std::string out_path = dir.path() + "\\out.txt";
  std::string err_path = dir.path() + "\\err.txt";
  {
    Redirect out(open_text(out_path, _O_WRONLY | _O_CREAT | _O_TRUNC), 1);
    Redirect err(open_text(err_path, _O_WRONLY | _O_CREAT | _O_TRUNC), 2);
    write_text(TextStream::standard_output, "usage\n");
    const char raw[] = "raw\r\nLF\n\x1a|";
    EXPECT_TRUE(write_stdout_raw(raw, sizeof raw - 1));
    write_path(TextStream::standard_output, "C:\\dir\\name");
    write_text(TextStream::standard_output, "\n");
    const OutputPiece pieces[] = {{"a\n", 2, false}, {"", 0, true}, {"p\\q", 3, true}};
    EXPECT_TRUE(write_stdout_pieces(pieces, 3));
    write_text(TextStream::standard_error, "message\n");
    write_path(TextStream::standard_error, "x.bin");
    write_text(TextStream::standard_error, " end");
  }
  EXPECT_EQ(read_whole(out_path), "usage\r\nraw\r\nLF\n\x1a|C:\\dir\\name\r\na\np\\q");
  EXPECT_EQ(read_whole(err_path), "message\r\nx.bin end");
}

// A block larger than any single write the system might take at once.
TEST(ConsoleOutputWin32, LargeBlocksWhole) {
  TempDir dir;
  std::string out_path = dir.path() + "\\out.bin";
  std::string block = plain_text(3 * 1024 * 1024) + "\n";
  std::string path(70000, 'p');
  {
    Redirect out(open_text(out_path, _O_WRONLY | _O_CREAT | _O_TRUNC), 1);
    EXPECT_TRUE(write_stdout_raw(block.data(), block.size()));
    const OutputPiece pieces[] = {
        {"<", 1, false}, {path.data(), path.size(), true}, {">", 1, false}};
    EXPECT_TRUE(write_stdout_pieces(pieces, 3));
  }
  EXPECT_TRUE(read_whole(out_path) == block + "<" + path + ">");
}

TEST(ConsoleOutputWin32, WriteThatIsRefused) {
  const OutputPiece pieces[] = {{"abc", 3, false}};
  {
    Redirect out(_open("NUL", _O_RDONLY), 1);
    EXPECT_FALSE(write_stdout_raw("abc", 3));
    EXPECT_FALSE(write_stdout_pieces(pieces, 1));
  }
  {
    Redirect out(-1, 1);
    EXPECT_FALSE(write_stdout_raw("abc", 3));
    EXPECT_FALSE(write_stdout_pieces(pieces, 1));
    EXPECT_FALSE(output_reader_gone());
  }
}

// A pipe whose reader has gone: refused, and told apart from other refusals.
TEST(ConsoleOutputWin32, PipeWithoutReader) {
  HANDLE read_end, write_end;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  CloseHandle(read_end);
  Redirect out(_open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_WRONLY), 1);
  EXPECT_FALSE(write_stdout_raw("abc", 3));
  EXPECT_TRUE(output_reader_gone());
}

// A path (UTF-8 inside the program) among the CP932 text of a file: each
// character that CP932 holds as itself in its CP932 form, any other, a
// character beyond the Basic Multilingual Plane and an unpaired surrogate
// too, as one "?". Never a best-fit look-alike.
TEST(ConsoleOutputWin32, PathsInCp932) {
  struct Case {
    std::string path;
    std::string written;
  };
  const Case cases[] = {
      {"é.bin", "?.bin"},      {"表\\x", "\x95\x5C\\x"}, {"ｶﾅ", "\xB6\xC5"},
      {"x€y", "x?y"},          {"😀.bin", "?.bin"},       {"한", "?"},
      {"\xED\xA0\x80z", "?z"},  // a high surrogate alone
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::string out_path = dir.path() + "\\out.txt";
    std::string err_path = dir.path() + "\\err.txt";
    {
      Redirect out(open_text(out_path, _O_WRONLY | _O_CREAT | _O_TRUNC), 1);
      Redirect err(open_text(err_path, _O_WRONLY | _O_CREAT | _O_TRUNC), 2);
      const OutputPiece pieces[] = {{"[", 1, false}, {c.path.data(), c.path.size(), true}};
      EXPECT_TRUE(write_stdout_pieces(pieces, 2));
      write_path(TextStream::standard_error, c.path.c_str());
    }
    EXPECT_EQ(read_whole(out_path), "[" + c.written);
    EXPECT_EQ(read_whole(err_path), c.written);
  }
}

TEST(FileStreamsWin32, BinaryBytesAndPositions) {
  TempDir dir;
  const std::string content = "A\r\nB\x1a\r\rC\n";
  std::string path = dir.write("data.bin", content);
  OpenFailure failure;
  FileStream* stream = open_binary(path.c_str(), &failure);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(set_stream_buffer(stream, 32767));
  EXPECT_TRUE(set_stream_buffer(stream, 1023));
  char buffer[32] = {};
  EXPECT_EQ(read_stream(stream, buffer, sizeof buffer), content.size());
  EXPECT_EQ(std::string(buffer, content.size()), content);
  ASSERT_TRUE(seek_stream(stream, 4));
  EXPECT_EQ(read_stream(stream, buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "\x1a\r\r");
  close_stream(stream);
}

TEST(FileStreamsWin32, PositionsBeyond4GiB) {
  TempDir dir;
  std::string path = dir.write("big.bin", "");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER at;
  at.QuadPart = 0x100000010LL;
  ASSERT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(file, "tail", 4, &put, nullptr));
  CloseHandle(file);

  OpenFailure failure;
  FileStream* stream = open_binary(path.c_str(), &failure);
  ASSERT_NE(stream, nullptr);
  char buffer[8] = {};
  ASSERT_TRUE(seek_stream(stream, 0x10000000EULL));
  EXPECT_EQ(read_stream(stream, buffer, sizeof buffer), 6u);
  EXPECT_EQ(std::string(buffer, 6), std::string("\0\0tail", 6));
  close_stream(stream);
}

TEST(FileStreamsWin32, OnlyDiskFilesOpen) {
  TempDir dir;
  CreateDirectoryA((dir.path() + "\\sub").c_str(), nullptr);
  for (std::string path : {dir.path() + "\\missing.bin", dir.path() + "\\sub", std::string("NUL"),
                           std::string("CON"), std::string("nul.txt")}) {
    OpenFailure failure = OpenFailure::no_memory;
    FileStream* stream = open_binary(path.c_str(), &failure);
    EXPECT_EQ(stream, nullptr) << path;
    EXPECT_EQ(failure, OpenFailure::cannot_open) << path;
    if (stream != nullptr) close_stream(stream);
  }
}

}  // namespace
