# Cross-build for 64-bit Arm Linux (Debian's arm64) with g++-aarch64-linux-gnu,
# run under qemu-aarch64 (package qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(hexorium_cross_triplet aarch64-linux-gnu)
set(hexorium_cross_qemu qemu-aarch64)
set(HEXORIUM_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
