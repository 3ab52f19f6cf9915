# Read by cpack before it builds a package (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB")
    # A Debian package installs below /usr, and the program has its data folder compiled in.
    if(NOT CPACK_KELMO_INSTALL_PREFIX STREQUAL "/usr")
        message(FATAL_ERROR "The Debian package needs a build configured with "
            "-DCMAKE_INSTALL_PREFIX=/usr (this one has ${CPACK_KELMO_INSTALL_PREFIX}); "
            "packaging/build-deb.sh does that.")
    endif()
    if(DEFINED CPACK_KELMO_DATA_DIR AND NOT CPACK_KELMO_DATA_DIR STREQUAL ""
            AND NOT CPACK_KELMO_DATA_DIR STREQUAL "/usr/share/games/kelmo")
        message(FATAL_ERROR "The program looks for its font in ${CPACK_KELMO_DATA_DIR}, "
            "but the package puts it in /usr/share/games/kelmo.")
    endif()
    # dpkg-shlibdeps reads the package's architecture from DEB_HOST_ARCH: an arm64 package
    # depends on the arm64 libraries, found through dpkg where multiarch installed them.
    if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE AND NOT DEFINED ENV{DEB_HOST_ARCH})
        set(ENV{DEB_HOST_ARCH} "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
    endif()
endif()
