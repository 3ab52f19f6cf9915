# Cross-compiles for 64-bit ARM inside the Debian 11 build root (tools/portable/make-root.sh
# build) with Debian 11's cross compiler, against the arm64 Debian 11 root mounted at
# /opt/arm64-root: glibc 2.31 and the headers of what SDL loads at run time (libdrm, GBM,
# EGL, GLES2, X11, Wayland, ALSA, PulseAudio, udev). The libraries built for the folder go
# to /opt/kelmo-deps.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_STRIP aarch64-linux-gnu-strip)
set(CMAKE_SYSROOT /opt/arm64-root)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /opt/kelmo-deps)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for the arm64 root, never for the build root's own x86-64 libraries.
set(ENV{PKG_CONFIG_SYSROOT_DIR} /opt/arm64-root)
set(ENV{PKG_CONFIG_LIBDIR} /opt/arm64-root/usr/lib/aarch64-linux-gnu/pkgconfig:/opt/arm64-root/usr/share/pkgconfig)
