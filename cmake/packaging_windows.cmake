# The Windows zip: staff-register-<version>-windows-x86_64.zip holding one folder with the
# programs (each CMakeLists installs its own) and a note naming them, followed by the clerk's
# guide (`cpack -G ZIP` in the build tree, or the windows workflow preset).

# The note is the clerk's guide under a head naming the folder's files. Notepad of older
# Windows shows a file with bare LFs as one line, and takes a file without a byte order mark
# for the system's code page: the guide's Chinese needs the mark to show as UTF-8. Every line
# end becomes CR LF here, the guide's as well as the head's. Written through a copy, so that
# a configure that leaves the text alone leaves the file untouched.
include(${CMAKE_CURRENT_LIST_DIR}/clerks_guide.cmake)
string(STRIP "${staff_clerks_guide}" STAFF_CLERKS_GUIDE)
string(ASCII 239 187 191 STAFF_UTF8_BOM)
set(readme_source ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows-readme.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme_source})
file(READ ${readme_source} readme)
string(CONFIGURE "${readme}" readme @ONLY)
string(REPLACE "\r\n" "\n" readme "${readme}")
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/README.txt.new "${readme}")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/README.txt.new ${CMAKE_CURRENT_BINARY_DIR}/README.txt
               COPYONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_PACKAGE_NAME staff-register)
set(CPACK_PACKAGE_VENDOR "Staff register maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console register of staff records, in Chinese (GBK)")
set(CPACK_PACKAGE_FILE_NAME staff-register-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

include(CPack)
