# Installing and packaging the register for a clerk's machine: the programs (each edition's
# CMakeLists installs its own), a manual page for each, the copyright file and changelog that
# Debian wants, and a Debian package through CPack (`cpack -G DEB` in the build tree).
include(GNUInstallDirs)

# A page in English (man/) and one in Chinese (man/zh_CN/) for each program: man shows the
# Chinese one in a Chinese locale (share/man/zh_CN/man1), the English one elsewhere. The pages
# carry the project's version in their source, so that they read right straight from the tree
# too (man -l man/staff_v3.1); a page left behind by a version change stops the configuration.
# Debian wants them compressed with gzip -9n (-n keeps the build's time stamp out, so the same
# sources give the same package). A page is installed only with its program.
set(staff_programs staff_v1 staff_v2 staff_v3 staff_export)
find_program(STAFF_GZIP gzip)
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
set(staff_all_man_pages "")
foreach(language IN ITEMS "" zh_CN)
  set(staff_man_pages "")
  foreach(program IN LISTS staff_programs)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(name man/${language}/${program}.1)
    string(REPLACE "//" "/" name ${name})
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    file(STRINGS ${source} title REGEX "^\\.TH " LIMIT_COUNT 1)
    if(NOT title MATCHES "\"staff-register ${version_pattern}\"")
      message(FATAL_ERROR "${name} names another version than ${PROJECT_VERSION}: ${title}")
    endif()
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${name})
    configure_file(${source} ${page} COPYONLY)
    if(STAFF_GZIP)
      add_custom_command(OUTPUT ${page}.gz COMMAND ${STAFF_GZIP} -9n -c ${page} > ${page}.gz
                         DEPENDS ${page} VERBATIM)
      list(APPEND staff_man_pages ${page}.gz)
    else()
      list(APPEND staff_man_pages ${page})
    endif()
  endforeach()
  if(language)
    install(FILES ${staff_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man1)
  else()
    install(FILES ${staff_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  list(APPEND staff_all_man_pages ${staff_man_pages})
endforeach()
add_custom_target(staff_man_pages ALL DEPENDS ${staff_all_man_pages})

# Build trees of earlier versions cached a default address on localhost, which Debian refuses.
if(STAFF_PACKAGE_MAINTAINER MATCHES "@localhost>$")
  unset(STAFF_PACKAGE_MAINTAINER CACHE)
endif()
set(STAFF_PACKAGE_MAINTAINER "Staff register maintainers <staff-register@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

# The copyright file in Debian's machine-readable format, its licence text taken from LICENSE
# (indented one space, blank lines as " .") so that the two cannot drift apart.
set(staff_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/staff-register)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" staff_copyright "${licence}")
set(staff_copyright ${CMAKE_MATCH_1})
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 staff_license)
string(STRIP "${staff_license}" staff_license)
string(REPLACE "\n\n" "\n.\n" staff_license "${staff_license}")
string(REPLACE "\n" "\n " staff_license " ${staff_license}")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/copyright.in
               ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/changelog)

# The changelog's latest entry must name the package's version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(changelog ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/changelog)
file(STRINGS ${changelog} latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^staff-register \\(${version_pattern}-${CPACK_DEBIAN_PACKAGE_RELEASE}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog does not start with version "
                      "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}: ${latest}")
endif()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright DESTINATION ${staff_doc_dir})

# The clerk's guide goes beside them, in Chinese: as plain text, which the clerk opens, and as
# Markdown, compressed as Debian wants a document of more than 4 kB. The Windows zip's README.txt
# is made here too, though not installed, so that the everyday tests check it
# (tests/clerks_guide_check.py).
include(${CMAKE_CURRENT_LIST_DIR}/clerks_guide.cmake)
staff_clerks_guide(guide_markdown linux)
staff_clerks_guide_text(guide_text "${guide_markdown}")
set(guide ${CMAKE_CURRENT_BINARY_DIR}/doc/clerks-guide)
staff_write_if_changed(${guide}.md "${guide_markdown}")
staff_write_if_changed(${guide}.txt "${guide_text}")
staff_windows_readme(${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt)
install(FILES ${guide}.txt DESTINATION ${staff_doc_dir})
if(STAFF_GZIP)
  add_custom_command(OUTPUT ${guide}.md.gz COMMAND ${STAFF_GZIP} -9n -c ${guide}.md > ${guide}.md.gz
                     DEPENDS ${guide}.md VERBATIM)
  add_custom_target(staff_clerks_guide ALL DEPENDS ${guide}.md.gz)
  install(FILES ${guide}.md.gz DESTINATION ${staff_doc_dir})
else()
  install(FILES ${guide}.md DESTINATION ${staff_doc_dir})
endif()
if(STAFF_GZIP)
  set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian.gz)
  add_custom_command(OUTPUT ${changelog_gz} COMMAND ${STAFF_GZIP} -9n -c ${changelog} >
                                                    ${changelog_gz} DEPENDS ${changelog} VERBATIM)
  add_custom_target(staff_changelog ALL DEPENDS ${changelog_gz})
  install(FILES ${changelog_gz} DESTINATION ${staff_doc_dir})
else()
  install(FILES ${changelog} DESTINATION ${staff_doc_dir} RENAME changelog.Debian)
endif()

# The desktop's way in: two menu entries, 职工登记表 and 导出到电子表格, each running the
# launcher (packaging/linux/staff-register) in a terminal, and their icon. The launcher lives
# with the package's own helpers, and finds the programs from there; the entries name it by
# its full path, which is known only when installing (the package's prefix is /usr whatever
# the build's was), so they are written then.
set(staff_launcher_dir ${CMAKE_INSTALL_LIBEXECDIR}/staff-register)
file(RELATIVE_PATH STAFF_LAUNCHER_TO_BIN ${CMAKE_INSTALL_FULL_LIBEXECDIR}/staff-register
     ${CMAKE_INSTALL_FULL_BINDIR})
set(staff_linux ${CMAKE_CURRENT_SOURCE_DIR}/packaging/linux)
configure_file(${staff_linux}/staff-register.in ${CMAKE_CURRENT_BINARY_DIR}/desktop/staff-register
               @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/desktop/staff-register DESTINATION ${staff_launcher_dir})
install(FILES ${staff_linux}/staff-register.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
foreach(entry staff-register staff-register-export)
  install(CODE "
    set(STAFF_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/${staff_launcher_dir}/staff-register\")
    configure_file(\"${staff_linux}/${entry}.desktop.in\"
                   \"${CMAKE_CURRENT_BINARY_DIR}/desktop/${entry}.desktop\" @ONLY)
    file(INSTALL \"${CMAKE_CURRENT_BINARY_DIR}/desktop/${entry}.desktop\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/applications\")")
endforeach()

set(CPACK_PACKAGE_NAME staff-register)
set(CPACK_PACKAGE_VENDOR "Staff register maintainers")
set(CPACK_PACKAGE_CONTACT "${STAFF_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console register of staff records, in Chinese (GBK)")
# The description ends in a paragraph in Chinese for the clerk, whose lines are kept short:
# a Chinese character is two columns wide.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Four programs: three editions of a register of staff records that a\n"
       "clerk drives through a numbered menu in Chinese, and a tool that writes\n"
       "their data file as a workbook or CSV. staff_v3, the full edition,\n"
       "enters records and appends each to the data file tarvik.txt in the\n"
       "current directory, shows, searches, deletes and modifies the records\n"
       "held, and prints the data file as a table; staff_v2 and staff_v1 are\n"
       "the second and first editions; staff_export writes the data file for a\n"
       "spreadsheet, as an Excel workbook (with libxlsxwriter) or as CSV.\n"
       "A guide for clerks in Chinese comes with them, and manual pages in\n"
       "English and Chinese.\n"
       "\n"
       "The dialogue is written in GBK (code page 936). At a terminal the\n"
       "programs speak the locale's character set: at a UTF-8 terminal they\n"
       "show and take UTF-8 and keep GBK in the data file.\n"
       "\n"
       "职工登记表：三个版本的职工记录登记程序，用中文的\n"
       "数字菜单操作，记录保存在当前文件夹的数据文件\n"
       "tarvik.txt 里；另有一个程序 staff_export 把数据文件\n"
       "导出为电子表格。附有中文的使用说明\n"
       "（/usr/share/doc/staff-register/clerks-guide.txt）\n"
       "和中文的使用手册（man staff_v3）。")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # staff-register_<version>-<release>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies are read off the binaries by dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The export's menu entry opens the workbook with xdg-open: a desktop has it, and the
# launcher says where the workbook is where it does not.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

include(CPack)
