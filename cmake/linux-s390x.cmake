# Cross-build for IBM Z Linux (Debian's s390x), the big-endian host, with
# g++-s390x-linux-gnu, run under qemu-s390x (package qemu-user).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(hexorium_cross_triplet s390x-linux-gnu)
set(hexorium_cross_qemu qemu-s390x)
set(HEXORIUM_DEBIAN_ARCHITECTURE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
