// Arguments that begin with "/", in two tables of command lines: what they
// are where absolute paths begin with "/" too (Linux), and what they stay
// where paths take "\" (Windows). Each table is run in one process on the
// fake platform and end to end by the built program, over the same
// fixtures, so both show the same outcome.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "expected_dump.h"
#include "text.h"

namespace slash_arguments {

// Where the fixtures are: `dir` is an absolute directory that holds a.bin
// and b.bin, `root` the name of a file in the root directory. rel.bin lies
// in the current directory. They stand in the rows as {dir} and {root}.
struct Places {
  std::string dir;
  std::string root;
};

// Every fixture holds the same bytes, so one range fits every dump of a row.
inline const std::string& fixture_bytes() {
  static const std::string bytes = expected::printable_bytes(0x240);
  return bytes;
}
inline constexpr std::uint32_t last_address = 0x23F;

inline const std::vector<std::string>& fixture_paths() {
  static const std::vector<std::string> paths = {"{dir}/a.bin", "{dir}/b.bin", "rel.bin",
                                                 "//{root}"};
  return paths;
}

struct Row {
  std::vector<std::string> args;
  int exit_code;
  std::vector<std::string> dumped;  // the paths the dumps show, in order
  std::uint32_t start;              // the range of every dump
  std::uint32_t end;
  bool guides;
  std::string notices;  // standard error after the banner, UTF-8
};

inline bool uses_root(const Row& row) {
  for (const auto& arg : row.args)
    if (arg.find("{root}") != std::string::npos) return true;
  return false;
}

inline Row dumps(std::vector<std::string> args, std::vector<std::string> dumped,
                 std::uint32_t start = 0, std::uint32_t end = last_address, bool guides = false,
                 std::string notices = "") {
  return {std::move(args), 0, std::move(dumped), start, end, guides, std::move(notices)};
}

inline Row refused(std::vector<std::string> args, const std::string& shown) {
  return {std::move(args), 5, {}, 0, 0, false, "オプションの指定が違います。[" + shown + "]\n"};
}

inline std::string not_found(const std::string& pattern) {
  return pattern + " が見つかりません。\n";
}

// Linux: a "/" argument with a second "/" after its first character is a
// file pattern; every other one is the option it always was.
inline std::vector<Row> slash_path_rows() {
  const std::string end_fitted =
      "終了アドレスがファイルサイズを越えていますので、0000023fh に設定します。\n";
  return {
      // Absolute paths and patterns give what the relative path gives, with
      // the path shown as typed, in the file header and in every notice.
      dumps({"{dir}/a.bin"}, {"{dir}/a.bin"}),
      dumps({"rel.bin"}, {"rel.bin"}),
      dumps({"/S10", "/L20", "{dir}/a.bin"}, {"{dir}/a.bin"}, 0x10, 0x2F),
      dumps({"/S10", "/E300", "{dir}/a.bin"}, {"{dir}/a.bin"}, 0x10, last_address, false,
            "\n{dir}/a.bin\n" + end_fitted),
      dumps({"/S10", "/E300", "rel.bin"}, {"rel.bin"}, 0x10, last_address, false,
            "\nrel.bin\n" + end_fitted),
      dumps({"{dir}/*"}, {"{dir}/a.bin", "{dir}/b.bin"}),
      // Wild cards count in the last component only.
      dumps({"{dir}*/a.bin"}, {}, 0, 0, false, not_found("{dir}*/a.bin")),
      // The root directory: "//" is "/" to the system, and shown as typed.
      dumps({"//{root}"}, {"//{root}"}),
      dumps({"/S100,200", "//{root}", "/H"}, {"//{root}"}, 0x100, 0x200, true),
      dumps({"//", "rel.bin"}, {"rel.bin"}, 0, last_address, false, not_found("//")),
      // Without a second "/", the options they always were.
      dumps({"/S100,200", "{dir}/a.bin"}, {"{dir}/a.bin"}, 0x100, 0x200),
      dumps({"/Hfoo", "{dir}/a.bin"}, {"{dir}/a.bin"}, 0, last_address, true),
      refused({"/tmp", "rel.bin"}, "/tmp"),
      // With one, a pattern, which matches nothing here; the run goes on.
      dumps({"/Hfoo/bar", "{dir}/a.bin"}, {"{dir}/a.bin"}, 0, last_address, false,
            not_found("/Hfoo/bar")),
      dumps({"/S10/20", "rel.bin"}, {"rel.bin"}, 0, last_address, false, not_found("/S10/20")),
      // Not /D to the scan for /D either: the range stays hexadecimal.
      dumps({"/Dir/x.bin", "/S16", "/E31", "rel.bin"}, {"rel.bin"}, 0x16, 0x31, false,
            not_found("/Dir/x.bin")),
      // "-" always begins an option, with or without a "/" in it.
      refused({"-x/y", "rel.bin"}, "-x/y"),
      dumps({"-S10/20", "rel.bin"}, {"rel.bin"}, 0x10, last_address),
      // Mixed with relative paths and options, in both orders.
      dumps({"/S20", "rel.bin", "-L10", "{dir}/b.bin", "/H"}, {"rel.bin", "{dir}/b.bin"}, 0x20,
            0x2F, true),
      dumps({"{dir}/b.bin", "/S20", "rel.bin", "/L10"}, {"{dir}/b.bin", "rel.bin"}, 0x20, 0x2F),
  };
}

// Windows: every argument that begins with "/" is an option, whatever
// follows its letter.
inline std::vector<Row> slash_option_rows() {
  return {
      dumps({"/S100,200", "rel.bin"}, {"rel.bin"}, 0x100, 0x200),
      dumps({"/Hfoo", "rel.bin"}, {"rel.bin"}, 0, last_address, true),
      dumps({"/Hfoo/bar", "rel.bin"}, {"rel.bin"}, 0, last_address, true),
      dumps({"rel.bin", "/S10/20"}, {"rel.bin"}, 0x10, last_address),
      // /D, so the range is decimal.
      dumps({"/Dir/x.bin", "/S16", "/E31", "rel.bin"}, {"rel.bin"}, 0x10, 0x1F),
      refused({"//x.bin", "rel.bin"}, "//x.bin"),
      refused({"/tmp/x.bin", "rel.bin"}, "/tmp/x.bin"),
      refused({"-x/y", "rel.bin"}, "-x/y"),
  };
}

inline void replace_all(std::string& text, const std::string& mark, const std::string& value) {
  for (std::size_t at = text.find(mark); at != std::string::npos;
       at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
}

inline std::string expand(std::string text, const Places& places) {
  replace_all(text, "{dir}", places.dir);
  replace_all(text, "{root}", places.root);
  return text;
}

inline std::vector<std::string> expand(const std::vector<std::string>& words,
                                       const Places& places) {
  std::vector<std::string> expanded;
  for (const auto& word : words) expanded.push_back(expand(word, places));
  return expanded;
}

// Standard output of the row: one whole file dump for every path shown.
inline std::string expected_out(const Row& row, const Places& places) {
  std::string out;
  for (const auto& path : row.dumped) {
    out += expected::file_header(expand(path, places), row.start, row.end, last_address) +
           expected::lines(fixture_bytes(), row.start, row.end, {.guides = row.guides}) +
           expected::separator_text;
  }
  return out;
}

// Standard error after the banner, in CP932. The places go in after the
// conversion: a path is shown as the file system spells it.
inline std::string expected_notices(const Row& row, const Places& places) {
  return expand(sjis(row.notices), places);
}

}  // namespace slash_arguments
