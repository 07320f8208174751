# libxlsxwriter for the Windows programs, linked into staff_export.exe statically: Debian's
# source package of the version libxlsxwriter-dev has here, fetched and cross-built by
# scripts/build-xlsxwriter-windows into this build tree when it is configured (at once when
# that version is there already), with Debian's zlib for mingw-w64 (libz-mingw-w64-dev).
set(STAFF_XLSXWRITER_PREFIX ${CMAKE_BINARY_DIR}/xlsxwriter CACHE PATH
    "Where libxlsxwriter is built for the Windows programs")
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-xlsxwriter-windows
                        ${STAFF_XLSXWRITER_PREFIX} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "libxlsxwriter could not be built for Windows "
                      "(scripts/build-xlsxwriter-windows ${STAFF_XLSXWRITER_PREFIX})")
endif()
set(STAFF_XLSXWRITER_INCLUDE_DIR ${STAFF_XLSXWRITER_PREFIX}/include)
set(STAFF_XLSXWRITER_LIBRARY ${STAFF_XLSXWRITER_PREFIX}/lib/libxlsxwriter.a)
find_library(STAFF_ZLIB_LIBRARY NAMES libz.a REQUIRED)
set(STAFF_XLSXWRITER_LINK ${STAFF_XLSXWRITER_LIBRARY} ${STAFF_ZLIB_LIBRARY})
