# Cross-compiles for 64-bit ARM Linux (Debian's arm64: Raspberry Pi OS 64-bit and other
# arm64 boards) with Debian's cross compiler and the arm64 libraries installed beside the
# native ones through multiarch.
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=tools/arm64/aarch64-linux-gnu.cmake
#
# tools/arm64/build.sh installs what it needs (crossbuild-essential-arm64, the arm64 -dev
# packages, qemu-user).

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch puts both architectures below /usr, each in its own lib/<triplet> folder: CMake
# then finds the arm64 libraries and CMake packages there, never the native x86_64 ones.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Lets CTest, GoogleTest's test listing and the replay traces run the arm64 programs.
# binfmt_misc is not always there to start them by name, so they always go through qemu.
# qemu finds the arm64 loader and libraries where multiarch installed them (libc6:arm64).
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(KELMO_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
    if(KELMO_QEMU_AARCH64)
        set(CMAKE_CROSSCOMPILING_EMULATOR "${KELMO_QEMU_AARCH64}")
    endif()
endif()
