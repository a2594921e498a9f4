/*
 * Fills the table at compile time and exports it by reference.
 */
#include "kernel_tables.h"

namespace {

struct RepeatedBytes {
  alignas(64) std::uint8_t of[256][64];
  constexpr RepeatedBytes() : of() {
    // An 8-bit v would wrap before reaching 256.
    for (int v = 0; v < 256; ++v) {
      for (auto& byte : of[v]) byte = static_cast<std::uint8_t>(v);
    }
  }
};
constexpr RepeatedBytes table;

}  // namespace

const std::uint8_t (&repeated_bytes)[256][64] = table.of;
