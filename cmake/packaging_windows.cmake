# The Windows zip: staff-register-<version>-windows-x86_64.zip holding the programs (each
# CMakeLists installs its own) and a note naming them, followed by the clerk's guide (`cpack -G
# ZIP` in the build tree, or the windows workflow preset). They are at the zip's top, with no
# folder around them: unzipped into C:\staff-register, as the guide says, the programs are
# C:\staff-register\staff_v3.exe and the rest, where the guide says they are.

# The note is the clerk's guide (its Windows part, in Chinese, as plain text) under a head
# naming the folder's files: see cmake/clerks_guide.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/clerks_guide.cmake)
staff_windows_readme(${CMAKE_CURRENT_BINARY_DIR}/README.txt)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_PACKAGE_NAME staff-register)
set(CPACK_PACKAGE_VENDOR "Staff register maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console register of staff records, in Chinese (GBK)")
set(CPACK_PACKAGE_FILE_NAME staff-register-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

include(CPack)
