# Run by CPack between staging the files and making the Debian package (see
# packaging.cmake): adds the two files Debian's policy asks of every package
# and compresses what it wants compressed, so `cmake --install` keeps plain
# pages and gets none of this.
#   share/doc/hexorium/copyright      machine-readable (DEP-5), from LICENSE
#   share/doc/hexorium/changelog.gz   docs/changelog, in Debian's format
#   share/man/**/*.1.gz               the manual pages
# gzip -9n stores no name and no time stamp, so the package is the same on
# every build. Modes are set here, not left to the umask of the build.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
set(file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

function(gzip_in_place file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
  file(CHMOD "${file}.gz" PERMISSIONS ${file_mode})
endfunction()

file(GLOB_RECURSE pages "${root}/share/man/*.1")
foreach(page IN LISTS pages)
  gzip_in_place("${page}")
endforeach()

file(MAKE_DIRECTORY "${doc}")
file(CHMOD "${root}/share/doc" "${doc}" PERMISSIONS ${file_mode} OWNER_EXECUTE GROUP_EXECUTE
                                                    WORLD_EXECUTE)

# The licence under its copyright line becomes the License paragraph: every
# line indented by one blank, an empty line written as " .".
file(READ "${CPACK_HEXORIUM_SOURCE_DIR}/LICENSE" license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n(.+)$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\"")
endif()
set(holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" text)
string(REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")
file(WRITE "${doc}/copyright"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${CPACK_PACKAGE_NAME}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holder}\n"
     "License: Expat\n"
     " ${text}\n")
file(CHMOD "${doc}/copyright" PERMISSIONS ${file_mode})

file(COPY_FILE "${CPACK_HEXORIUM_SOURCE_DIR}/docs/changelog" "${doc}/changelog")
gzip_in_place("${doc}/changelog")
