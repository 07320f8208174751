# The clerk's guide, docs/clerks-guide.md, as it goes to the clerk: installed beside the
# programs on Linux, and the body of the Windows zip's README.txt. HTML comments in it are
# notes for whoever keeps the guide, so they are left out of what the clerk reads.
set(staff_clerks_guide_source ${CMAKE_CURRENT_SOURCE_DIR}/docs/clerks-guide.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${staff_clerks_guide_source})
file(READ ${staff_clerks_guide_source} staff_clerks_guide)
string(REGEX REPLACE "\n?[ ]*<!--[^>]*-->" "" staff_clerks_guide "${staff_clerks_guide}")
