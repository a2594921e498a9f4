# The regenerate-tables target: makes the committed tables again from this
# machine's iconv and C library, into the source tree (or under
# HEXORIUM_TABLES_OUTPUT, where .ci/tables compares them with the committed
# ones). The build itself never runs it.
#   cmake --build build/release --target regenerate-tables
set(HEXORIUM_TABLES_OUTPUT ${PROJECT_SOURCE_DIR}
    CACHE PATH "Where regenerate-tables writes src/render/generated and src/platform/generated")

if(TARGET generate_console_cells)
  set(tables ${HEXORIUM_TABLES_OUTPUT})
  add_custom_target(
    regenerate-tables
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tables}/src/render/generated
            ${tables}/src/platform/generated
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/src/render/messages.txt
            -DOUTPUT=${tables}/src/render/generated/messages.h -P
            ${PROJECT_SOURCE_DIR}/cmake/embed_cp932.cmake
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${tables}/src/render/generated/cp932_forms.h -P
            ${PROJECT_SOURCE_DIR}/cmake/cp932_forms.cmake
    COMMAND generate_console_cells ${tables}/src/platform/generated/console_cells_table.h
    DEPENDS generate_console_cells
    COMMENT "Making the tables again from this machine's iconv and C library"
    VERBATIM)
else()
  add_custom_target(
    regenerate-tables
    COMMAND ${CMAKE_COMMAND} -E echo
            "regenerate-tables runs on Linux, in a build that is not a cross build"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()
