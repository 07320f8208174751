# Cross-compiling the Windows programs with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64-posix). The compilers are named with their flavour: the plain names
# are alternatives that point at either flavour, whichever the machine has chosen, and the
# build should not depend on that choice.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(staff_mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${staff_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${staff_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${staff_mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${staff_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A clerk gets three .exe files and nothing else: GCC's own runtime (libgcc, libstdc++ and
# the posix flavour's winpthread) is linked in, so no DLL of the compiler has to travel with
# them. The C runtime itself is Windows' own msvcrt.dll.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
