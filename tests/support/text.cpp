// Byte strings for the tests: expected texts are typed in UTF-8 and turned
// into CP932 by the host's own converter, independently of the build's
// conversion of the program's texts.
#include "text.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>

std::string sjis(std::string_view utf8) {
  // MultiByteToWideChar fails on a zero length, so without this return an empty text would be
  // reported as not UTF-8.
  if (utf8.empty()) return "";
  int length = static_cast<int>(utf8.size());
  int wide_length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (wide_length <= 0) throw std::runtime_error("not UTF-8");
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), wide_length);
  BOOL lossy = FALSE;
  // Without WC_NO_BEST_FIT_CHARS a character missing from CP932 could turn into a lookalike; with
  // it the default character is substituted and `lossy` set, which makes the function throw.
  int out_length = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wide_length, nullptr,
                                       0, nullptr, &lossy);
  std::string out(static_cast<std::size_t>(out_length), '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wide_length, out.data(), out_length,
                      nullptr, &lossy);
  if (out_length <= 0 || lossy) throw std::runtime_error("not convertible to CP932");
  return out;
}

#else
#include <iconv.h>

std::string sjis(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
  // A CP932 character takes at most two bytes and a UTF-8 one at least one, so a single iconv call
  // has room enough.
  std::string out(utf8.size() * 2 + 16, '\0');
  char* in_ptr = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  std::size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  // Closed before the result is checked, so that the throw does not leak the descriptor.
  iconv_close(cd);
  if (result == static_cast<std::size_t>(-1)) throw std::runtime_error("not convertible to CP932");
  out.resize(out.size() - out_left);
  return out;
}
#endif

// Taking int lets values above 0x7F be listed without narrowing errors; the cast keeps the low
// eight bits.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out.push_back(static_cast<char>(value));
  return out;
}

std::string varied_bytes(std::size_t size) {
  std::string data(size, '\0');
  // The fixed seed gives the same bytes on every run and host, beginning with 0xD3.
  std::uint32_t state = 12345;
  for (char& c : data) {
    state = state * 1103515245u + 12345u;
    // The top byte is taken because the low bits of such a generator repeat quickly; the lowest
    // merely alternates.
    c = static_cast<char>(state >> 24);
  }
  return data;
}
