# The tests and the benchmarks are parts of the build that need a library beyond the
# compiler. staff_optional_part(VAR LABEL PACKAGE LIBRARY DEBIAN_PACKAGE) sets VAR_ON when the part is
# to be built: VAR set to ON requires the package, AUTO takes it when find_package finds it
# and otherwise says in one line that the part is off and how to get it, OFF leaves it out.
function(staff_optional_part var label package library debian_package)
  string(TOUPPER "${${var}}" choice)
  set(on OFF)
  if(choice STREQUAL "AUTO")
    find_package(${package} QUIET)
    if(${package}_FOUND)
      set(on ON)
    else()
      message(STATUS "${label} are off: ${library} was not found (on Debian: apt-get install "
                     "${debian_package}, then configure again; -D${var}=ON insists on them)")
    endif()
  elseif(${var})
    find_package(${package} REQUIRED)
    set(on ON)
  endif()
  set(${var}_ON ${on} PARENT_SCOPE)
endfunction()
