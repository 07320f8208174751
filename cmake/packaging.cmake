# Installing and packaging the register for a clerk's machine: the programs (each edition's
# CMakeLists installs its own), a manual page for each, and a Debian package through CPack
# (`cpack -G DEB` in the build tree).
include(GNUInstallDirs)

# The pages carry the project's version in their source, so that they read right straight from
# the tree too (man -l man/staff_v3.1); a page left behind by a version change stops the
# configuration. Debian wants them compressed with gzip -9n (-n keeps the build's time stamp
# out, so the same sources give the same package). A page is installed only with its program.
set(staff_programs staff_v1 staff_v2 staff_v3)
set(staff_man_pages "")
find_program(STAFF_GZIP gzip)
foreach(program IN LISTS staff_programs)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/man/${program}.1)
  file(STRINGS ${source} title REGEX "^\\.TH " LIMIT_COUNT 1)
  string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
  if(NOT title MATCHES "\"staff-register ${version_pattern}\"")
    message(FATAL_ERROR "man/${program}.1 names another version than ${PROJECT_VERSION}: ${title}")
  endif()
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1)
  configure_file(${source} ${page} COPYONLY)
  if(STAFF_GZIP)
    add_custom_command(OUTPUT ${page}.gz COMMAND ${STAFF_GZIP} -9n -c ${page} > ${page}.gz
                       DEPENDS ${page} VERBATIM)
    list(APPEND staff_man_pages ${page}.gz)
  else()
    list(APPEND staff_man_pages ${page})
  endif()
endforeach()
add_custom_target(staff_man_pages ALL DEPENDS ${staff_man_pages})
install(FILES ${staff_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(STAFF_PACKAGE_MAINTAINER "Staff register maintainers <staff-register@localhost>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME staff-register)
set(CPACK_PACKAGE_VENDOR "Staff register maintainers")
set(CPACK_PACKAGE_CONTACT "${STAFF_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console register of staff records, in Chinese (GBK)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Three editions of a register of staff records that a clerk drives\n"
       "through a numbered menu in Chinese. staff_v3, the full edition, enters\n"
       "records and appends each to the data file tarvik.txt in the current\n"
       "directory, shows, searches, deletes and modifies the records held, and\n"
       "prints the data file as a table; staff_v2 and staff_v1 are the second\n"
       "and first editions.\n"
       "\n"
       "The dialogue is written in GBK (code page 936). From a UTF-8 terminal,\n"
       "run the programs under luit -encoding GBK (packages x11-utils and\n"
       "xfonts-encodings).")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # staff-register_<version>-<release>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies are read off the binaries by dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "x11-utils, xfonts-encodings")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

include(CPack)
