// Command lines for the tests: the argument vector as the entry receives it,
// and the short form of a command line that a failure names.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Arguments as the entry receives them: writable C strings, program name
// left out, closed by a null pointer.
class Arguments {
 public:
  explicit Arguments(std::vector<std::string> words) : words_(std::move(words)) {
    for (auto& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
  }
  int count() const { return static_cast<int>(words_.size()); }
  char** data() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

// The arguments separated by blanks, each cut to 40 bytes.
inline std::string describe(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& arg : args) {
    if (!text.empty()) text += ' ';
    text.append(arg, 0, 40);
  }
  return text;
}
