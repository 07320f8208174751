# The Windows zip: staff-register-<version>-windows-x86_64.zip holding the programs (each
# CMakeLists installs its own) and a note naming them, followed by the clerk's guide (`cpack -G
# ZIP` in the build tree, or the windows workflow preset). They are at the zip's top, with no
# folder around them: unzipped into C:\staff-register, as the guide says, the programs are
# C:\staff-register\staff_v3.exe and the rest, where the guide says they are. Beside it, the
# installer of the same files, staff-register-<version>-setup.exe, with the Start-menu and
# desktop shortcuts (packaging/windows/installer.nsi), made by makensis (Debian's nsis)
# through CPack's External generator (cmake/windows_installer.cmake).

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

# The installer needs makensis: AUTO makes it when makensis is found and says in one line when
# it is not, ON insists (the windows preset does), OFF leaves it out.
set(STAFF_INSTALLER AUTO CACHE STRING "Make the Windows installer: AUTO (when makensis is found), ON or OFF")
set_property(CACHE STAFF_INSTALLER PROPERTY STRINGS AUTO ON OFF)
string(TOUPPER "${STAFF_INSTALLER}" choice)
if(choice STREQUAL "AUTO" OR STAFF_INSTALLER)
  find_program(STAFF_MAKENSIS makensis)
  if(STAFF_MAKENSIS)
    list(APPEND CPACK_GENERATOR External)
    set(CPACK_EXTERNAL_ENABLE_STAGING ON)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/windows_installer.cmake)
    set(CPACK_STAFF_MAKENSIS ${STAFF_MAKENSIS})
    set(CPACK_STAFF_INSTALLER_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsi)
    set(CPACK_STAFF_INSTALLER_NAME staff-register-${PROJECT_VERSION}-setup.exe)
  elseif(choice STREQUAL "AUTO")
    message(STATUS "The Windows installer is off: makensis was not found (on Debian: apt-get "
                   "install nsis, then configure again; -DSTAFF_INSTALLER=ON insists on it)")
  else()
    message(FATAL_ERROR "STAFF_INSTALLER is ON, but makensis was not found (on Debian: "
                        "apt-get install nsis)")
  endif()
endif()

include(CPack)
