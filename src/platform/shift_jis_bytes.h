// The two byte classes of Shift-JIS that both the renderer and the Linux
// terminal conversion pair bytes by. Header-only and free of host types, so
// render may include it as a piece of the platform's interface, and the
// platform layer, which may not include render, has it all the same.
#pragma once

// Can begin a Shift-JIS 2-byte character.
constexpr bool is_lead_byte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Can end one; every lead byte is a trail byte too.
constexpr bool is_trail_byte(unsigned char c) {
  return c >= 0x40 && c <= 0xFC && c != 0x7F;
}
