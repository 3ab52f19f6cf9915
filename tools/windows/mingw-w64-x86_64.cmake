# Cross-compiles for 64-bit Windows with Debian's mingw-w64.
#
#   cmake -S . -B build-windows \
#         -DCMAKE_TOOLCHAIN_FILE=tools/windows/mingw-w64-x86_64.cmake \
#         -DKELMO_WIN_PREFIX="$(tools/windows/build-deps.sh)"
#
# KELMO_WIN_PREFIX is the folder build-deps.sh fills with SDL2, SDL2_image and
# SDL2_ttf; it may also come from the environment.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix compilers: the win32-thread variant has no std::thread.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-ar CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-ranlib CACHE FILEPATH "")

if(NOT KELMO_WIN_PREFIX AND DEFINED ENV{KELMO_WIN_PREFIX})
    set(KELMO_WIN_PREFIX "$ENV{KELMO_WIN_PREFIX}")
endif()
set(KELMO_WIN_PREFIX "${KELMO_WIN_PREFIX}" CACHE PATH
    "Prefix holding the Windows builds of SDL2, SDL2_image and SDL2_ttf")
# try_compile projects read this file again; hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELMO_WIN_PREFIX)

# Look for libraries, headers and CMake packages only in the prefix and in
# the mingw-w64 sysroot, never in the host's /usr; programs come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(KELMO_WIN_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${KELMO_WIN_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A player has only our folder: the compiler's own runtime (libgcc, libstdc++,
# winpthread) goes inside each program instead of beside it as DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Lets CTest run the Windows test programs. Debian keeps wine64 out of PATH.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(KELMO_WINE64 NAMES wine64
                 PATHS /usr/lib/wine /usr/lib64/wine /opt/wine-stable/bin
                 NO_CMAKE_FIND_ROOT_PATH)
    if(KELMO_WINE64)
        set(CMAKE_CROSSCOMPILING_EMULATOR "${KELMO_WINE64}")
    endif()
endif()
