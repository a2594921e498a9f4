// Standard input through the built program: its lengths around the chunk
// size, guide lines, the bytes as they are, a pipe that delivers in pieces,
// and its place before the file arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_dump.h"
#include "program.h"

namespace {

using expected::Layout;

using expected::stdin_dump;

TEST(DumpStdin, LengthsAroundTheChunk) {
  struct Case {
    std::vector<std::string> options;
    std::string data;
    Layout layout;
  };
  const Case cases[] = {
      {{}, "", {}},
      {{}, "A", {}},
      {{}, expected::printable_bytes(16), {}},
      {{}, expected::printable_bytes(17), {}},
      {{}, expected::printable_bytes(13088), {}},
      {{}, expected::printable_bytes(13089), {}},
      {{}, expected::printable_bytes(13089 + 13088 + 5), {}},
      // Under /H the column header block stands twice at the head.
      {{"/H"}, expected::printable_bytes(16), {.guides = true}},
      {{"/H"}, expected::printable_bytes(257), {.guides = true}},
      {{"/H", "/N"}, expected::printable_bytes(30000), {.guides = true}},
      // The range options apply to the file arguments alone.
      {{"/S100"}, expected::printable_bytes(0x300), {}},
      {{"/L10"}, expected::printable_bytes(0x30), {}},
  };
  for (const Case& c : cases) {
    auto run = run_hexorium(c.options, Stdin::from_file(c.data));
    EXPECT_EQ(run.exit_code, 0) << c.data.size() << " bytes";
    EXPECT_EQ(expected::after_banner(run.err), "") << c.data.size() << " bytes";
    EXPECT_TRUE(run.out == stdin_dump(c.data, c.layout))
        << c.data.size() << " bytes: " << run.out.size() << " bytes out";
  }
}

// On Linux every byte as it comes: CR before LF is kept and 1Ah ends
// nothing. Windows' text stream drops that CR and ends the input at the 1Ah.
TEST(DumpStdin, BytesAsTheyAre) {
  const std::string data =
      "AB\r\nCD\x1a\x88\x9f"
      "EF\rZ";
  const std::string delivered = windows_host ? "AB\nCD" : data;
  Layout layout{.columns = {{0, windows_host ? "AB.CD"
                                             : "AB..CD.\x88\x9f"
                                               "EF.Z"}}};
  auto run = run_hexorium({}, Stdin::from_file(data));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, stdin_dump(delivered, layout));
}

// A pipe that delivers its data in small pieces with pauses is dumped
// whole, in the same lines as a file.
TEST(DumpStdin, PipeFedInPieces) {
  const std::string data = expected::printable_bytes(30000);
  auto run = run_hexorium({}, Stdin::from_pipe(data, 1000, 3));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.out == stdin_dump(data)) << run.out.size() << " bytes out";
}

// Standard input comes first, complete with its separator line, then the
// file arguments.
TEST(DumpStdin, BeforeTheFileArguments) {
  TempDir dir;
  const std::string in = expected::printable_bytes(100);
  const std::string file = expected::printable_bytes(0x30);
  dir.write("a.bin", file);
  auto run = run_hexorium({"a.bin"}, Stdin::from_file(in), dir.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, stdin_dump(in) + expected::file_header("a.bin", 0, 0x2F, 0x2F) +
                         expected::lines(file, 0, 0x2F) + expected::separator_text);
}

}  // namespace
