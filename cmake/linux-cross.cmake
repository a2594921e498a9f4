# The part that the Linux cross builds share (cmake/linux-aarch64.cmake and
# cmake/linux-s390x.cmake set hexorium_cross_triplet, hexorium_cross_qemu
# and HEXORIUM_DEBIAN_ARCHITECTURE, then include this): Debian's cross
# compiler (g++-TRIPLET), the target's C library from Debian's multiarch
# packages (libc6:ARCH, libstdc++6:ARCH, libgcc-s1:ARCH), and qemu-user to
# run what was built. The kernel's binfmt_misc may be missing, so ctest, the
# test discovery and every test that starts the program go through
# CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_CXX_COMPILER NAMES ${hexorium_cross_triplet}-g++ REQUIRED)
# GoogleTest's own project enables C as well.
find_program(CMAKE_C_COMPILER NAMES ${hexorium_cross_triplet}-gcc REQUIRED)

# The cross compiler's own tree, then the multiarch directories of the host
# (where Debian puts libc6:ARCH); programs are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${hexorium_cross_triplet})
set(CMAKE_LIBRARY_ARCHITECTURE ${hexorium_cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The multiarch C library puts the target's loader where the program names
# it (/lib/ld-linux-aarch64.so.1, /lib/ld64.so.1), so qemu needs no -L.
# qemu-user's name first, qemu-user-static's second.
find_program(HEXORIUM_QEMU NAMES ${hexorium_cross_qemu} ${hexorium_cross_qemu}-static)
if(HEXORIUM_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HEXORIUM_QEMU})
endif()
