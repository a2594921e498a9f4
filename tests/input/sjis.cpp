// sjis() for the unit tests, which run without the end-to-end harness: the
// expected texts are typed in UTF-8 and converted by iconv, independently of
// the build's own conversion of the program's texts.
#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "program.h"

std::string sjis(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
  std::string out(utf8.size() * 2 + 16, '\0');
  char* in_ptr = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  std::size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (result == static_cast<std::size_t>(-1)) throw std::runtime_error("not convertible to CP932");
  out.resize(out.size() - out_left);
  return out;
}
