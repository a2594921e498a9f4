// The Linux standard streams: what counts as redirected input, reading a
// pipe that delivers in pieces, and raw writes that fail.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform.h"
#include "program.h"
#include "redirect.h"

namespace {

TEST(StdinRedirected, TellsFilesAndPipesFromDevices) {
  TempDir dir;
  int file = open(dir.write("in", "x").c_str(), O_RDONLY);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  int null_device = open("/dev/null", O_RDONLY);

  struct Case {
    const char* what;
    int fd;
    int expected;
  };
  for (const Case& c :
       {Case{"regular file", file, 1}, Case{"pipe", pipe_ends[0], 1}, Case{"socket", sockets[0], 1},
        Case{"/dev/null", null_device, 0}, Case{"closed", -1, -1}}) {
    Redirect redirect(c.fd, 0);
    EXPECT_EQ(stdin_redirected(), c.expected) << c.what;
  }
  for (int fd : {file, pipe_ends[0], pipe_ends[1], sockets[0], sockets[1], null_device}) close(fd);
}

TEST(ReadStdin, FillsTheRequestFromAPipeThatDeliversInPieces) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string sent;
  for (int i = 0; i < 3000; ++i) sent += static_cast<char>(i * 7);
  std::thread writer([&] {
    for (std::size_t done = 0; done < sent.size(); done += 100) {
      ASSERT_EQ(write(ends[1], sent.data() + done, 100), 100);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(ends[1]);
  });
  Redirect redirect(ends[0], 0);
  std::string got(2500, '\0');
  EXPECT_EQ(read_stdin(got.data(), got.size()).count, 2500u);  // full, though written in pieces
  EXPECT_EQ(got, sent.substr(0, 2500));
  std::string rest(1000, '\0');
  EXPECT_EQ(read_stdin(rest.data(), rest.size()).count, 500u);  // short only at the end
  EXPECT_EQ(rest.substr(0, 500), sent.substr(2500));
  EXPECT_EQ(read_stdin(rest.data(), rest.size()).count, 0u);
  writer.join();
  close(ends[0]);
}

// What one request delivers from standard input: a non-blocking pipe with
// nothing in it yet is waited for, not taken as the end; a read that fails
// (a descriptor open for writing only, a connection reset by its peer) is
// told apart from the end, after the bytes that did arrive.
TEST(ReadStdin, TellsAFailedReadFromTheEnd) {
  struct Case {
    const char* what;
    std::size_t sent;  // bytes the other end writes, in pieces, before it stops
    bool nonblocking;  // O_NONBLOCK on the program's end
    bool socket;       // a stream socket, reset at the end, instead of a pipe
    bool write_only;   // a file opened for writing only instead
    std::size_t asked;
    std::size_t count;
    bool failed;
  };
  const Case cases[] = {
      {"pipe, ended", 3000, false, false, false, 5000, 3000, false},
      {"non-blocking pipe, full", 3000, true, false, false, 2500, 2500, false},
      {"non-blocking pipe, ended", 3000, true, false, false, 5000, 3000, false},
      {"socket, reset", 3000, false, true, false, 5000, 3000, true},
      {"non-blocking socket, reset", 3000, true, true, false, 5000, 3000, true},
      {"open for writing only", 0, false, false, true, 100, 0, true},
  };
  std::string sent;
  for (int i = 0; i < 3000; ++i) sent += static_cast<char>(i * 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int ends[2] = {-1, -1};
    TempDir dir;
    if (c.write_only) {
      ends[0] = open(dir.write("in", "x").c_str(), O_WRONLY | O_APPEND);
    } else if (c.socket) {
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
      ASSERT_EQ(write(ends[0], "u", 1), 1);  // left unread: closing the peer resets
    } else {
      ASSERT_EQ(pipe(ends), 0);
    }
    if (c.nonblocking) fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    std::thread writer([&] {
      for (std::size_t done = 0; done < c.sent; done += 100) {
        ASSERT_EQ(write(ends[1], sent.data() + done, 100), 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (ends[1] >= 0) close(ends[1]);
    });
    Redirect redirect(ends[0], 0);
    std::string got(c.asked, '\0');
    StdinRead read = read_stdin(got.data(), got.size());
    writer.join();
    EXPECT_EQ(read.count, c.count);
    EXPECT_EQ(read.failed, c.failed);
    EXPECT_EQ(got.substr(0, read.count), sent.substr(0, read.count));
    close(ends[0]);
  }
}

TEST(WriteStdoutRaw, ReportsAFailedWrite) {
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  {
    Redirect redirect(full, 1);
    EXPECT_FALSE(write_stdout_raw("x", 1));
  }
  {
    Redirect redirect(-1, 1);
    EXPECT_FALSE(write_stdout_raw("x", 1));
  }
  close(full);
}

TEST(WriteStdoutRaw, WritesTheWholeBlockThroughAFullPipe) {
  // A pipe buffer is far smaller than this block, so the kernel completes
  // the write only in parts while the reader drains it.
  std::string block(1 << 20, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i % 251);
  std::string received =
      through_pipe([&] { EXPECT_TRUE(write_stdout_raw(block.data(), block.size())); });
  EXPECT_EQ(received, block);
}

// Reads of the sizes the file dump makes (and smaller and larger ones), with
// no buffer and with the smallest and largest one asked for: every byte
// arrives once and in order, whether it came through the buffer or straight
// into the caller's memory, and a seek drops what the buffer held.
TEST(FileStream, EveryByteOnceWhateverTheBufferAndTheReads) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 70000; ++i) content += static_cast<char>((i * 131 + i / 256) & 0xFF);
  std::string path = dir.write("data", content);
  auto read = [](FileStream* stream, std::size_t size) {
    std::string piece(size, '\0');
    piece.resize(read_stream(stream, piece.data(), size));
    return piece;
  };
  OpenFailure failure;
  for (std::size_t buffer : {std::size_t{0}, std::size_t{1023}, std::size_t{32767}}) {
    FileStream* stream = open_binary(path.c_str(), &failure);
    ASSERT_NE(stream, nullptr);
    if (buffer != 0) {
      ASSERT_TRUE(set_stream_buffer(stream, buffer));
    }
    ASSERT_TRUE(seek_stream(stream, 16));
    EXPECT_EQ(read(stream, 17), content.substr(16, 17)) << "buffer " << buffer;
    ASSERT_TRUE(seek_stream(stream, 100));
    std::string got;
    for (std::size_t size : {5u, 13088u, 1u, 4095u, 4096u, 2u, 40000u, 13088u}) {
      got += read(stream, size);
    }
    EXPECT_EQ(got, content.substr(100)) << "buffer " << buffer;
    close_stream(stream);
  }
}

TEST(FileStream, ReadsFromAnOffsetAndRefusesWhatIsNoRegularFile) {
  TempDir dir;
  std::string path = dir.write("data", "0123456789");
  OpenFailure failure = OpenFailure::no_memory;
  FileStream* stream = open_binary(path.c_str(), &failure);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(set_stream_buffer(stream, 1023));
  EXPECT_TRUE(seek_stream(stream, 4));
  char got[8] = {};
  EXPECT_EQ(read_stream(stream, got, 8), 6u);  // short at the end of the file
  EXPECT_EQ(std::string(got, 6), "456789");
  close_stream(stream);

  // A missing file, a directory and a FIFO (and no hang waiting for its
  // writer): none of them for want of memory.
  std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& refused : {dir.path() + "/missing", dir.path(), fifo}) {
    failure = OpenFailure::no_memory;
    EXPECT_EQ(open_binary(refused.c_str(), &failure), nullptr) << refused;
    EXPECT_EQ(failure, OpenFailure::cannot_open) << refused;
  }
}

}  // namespace
