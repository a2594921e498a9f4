# Installs hexorium the way Linux tools are laid out, and packs the same files
# into a Debian package:
#   cmake --install BUILD --prefix DIR   bin/hexorium, share/man/man1/hexorium.1,
#                                        share/man/ja/man1/hexorium.1
#   cpack --config BUILD/CPackConfig.cmake -G DEB
include(GNUInstallDirs)

# Directories made by the install get the usual mode whatever the umask of
# the build (a umask of 002 would make them group-writable in the package).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS hexorium RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/hexorium.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# man-db reads the language from the directory: under ja/ it gives groff the
# Japanese line-breaking rules; the page declares its own UTF-8 encoding.
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/ja/hexorium.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)

set(HEXORIUM_PACKAGE_MAINTAINER "Hexorium developers <hexorium@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hexorium)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Hexorium developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_PACKAGE_NAME hexorium)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HEXORIUM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build names its target (arm64, s390x); CPack would take the build
# machine's.
if(HEXORIUM_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${HEXORIUM_DEBIAN_ARCHITECTURE})
endif()
# CPack takes the synopsis from the summary above and indents this text as the
# extended description of the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "hexorium prints a hexadecimal dump of files and of standard input: a 32-bit
address, sixteen bytes in hex and a character column that shows Shift-JIS
(CP932) 2-byte characters as characters, also across the end of a line.
Options select a range of each file, read byte pairs as JIS code, keep NEC
PC-98 half-width characters aligned, hide the gaiji area or show ASCII only.
Its messages are Japanese; on a UTF-8 terminal they are shown converted.")

# The copyright file, the changelog and the compressed manual pages are made
# in the staged tree, for the package only.
set(CPACK_HEXORIUM_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_package_tree.cmake)

include(CPack)
