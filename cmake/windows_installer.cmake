# CPack's External generator runs this script on the files it staged for the Windows zip (the
# same programs, stripped, and README.txt): makensis makes the installer of them,
# staff-register-<version>-setup.exe, from packaging/windows/installer.nsi, and CPack puts it
# beside the zip. The variables are CPack's and those that cmake/packaging_windows.cmake set.
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_DIRECTORY}/*staff_v3.exe")
list(LENGTH staged count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "windows_installer.cmake: no staged staff_v3.exe in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
get_filename_component(stage "${staged}" DIRECTORY)
set(installer "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_STAFF_INSTALLER_NAME}")
# The script is UTF-8 (its texts and the shortcuts' names are Chinese); the paths makensis is
# given use forward slashes, which it takes as Windows does.
execute_process(
  COMMAND "${CPACK_STAFF_MAKENSIS}" -V2 -INPUTCHARSET UTF8 "-DVERSION=${CPACK_PACKAGE_VERSION}"
          "-DSTAGE=${stage}" "-DOUTFILE=${installer}" "${CPACK_STAFF_INSTALLER_SCRIPT}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${installer}")
  message(FATAL_ERROR "makensis could not make ${CPACK_STAFF_INSTALLER_NAME} (status ${status})")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${installer}")
