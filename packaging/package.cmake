# Installing the game, and its Debian package through CPack (packaging/build-deb.sh).
# Included from the top CMakeLists.txt once the kelmo target exists.
#
# Where things go, below the install prefix (/usr for the package), as Debian lays out games:
#   games/kelmo                      the command: a launcher that starts the game in its data folder
#   games/kelmo-replay               checks replays and makes links of them (needs no data)
#   lib/games/kelmo/kelmo            the program itself
#   share/games/kelmo/               Bitmap/ and fonts/ (the font with its licence)
#   share/applications/kelmo.desktop     the menu entry, with "Watch the last game"
#   share/applications/kelmo-watch.desktop   opens a .kelr file (not shown in menus)
#   share/mime/packages/kelmo.xml        the replay files' type, known by their first bytes
#   share/icons/hicolor/{48x48,256x256}/apps/kelmo.png
#   share/man/man6/{kelmo,kelmo-replay}.6.gz, share/doc/kelmo/{copyright,changelog.gz}
include_guard(GLOBAL)
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return() # the Windows build ships as a folder, not as a package
endif()

set(KELMO_INSTALL_COMMAND_DIR games)
set(KELMO_INSTALL_PROGRAM_DIR lib/games/kelmo)
set(KELMO_INSTALL_DATA_DIR share/games/kelmo)
set(KELMO_INSTALL_DOC_DIR share/doc/kelmo)

# The program looks for its font in KELMO_DATA_DIR (set by platform/sdl/CMakeLists.txt); the files
# must land there, or the installed game starts without its text.
set(_kelmo_data_path "${CMAKE_INSTALL_PREFIX}/${KELMO_INSTALL_DATA_DIR}")
if(DEFINED KELMO_DATA_DIR AND NOT KELMO_DATA_DIR STREQUAL _kelmo_data_path)
    message(WARNING "KELMO_DATA_DIR is ${KELMO_DATA_DIR} but the data installs to "
        "${_kelmo_data_path}: the installed game will not find its font. Configure a new build "
        "folder with the install prefix you want.")
endif()

set(_kelmo_packaging ${CMAKE_CURRENT_LIST_DIR})
set(_kelmo_staged ${CMAKE_CURRENT_BINARY_DIR}/packaging)

# The launcher and the desktop entry name installed paths, so they follow the prefix.
set(KELMO_LAUNCHER_DATA_PATH "${_kelmo_data_path}")
set(KELMO_LAUNCHER_PROGRAM_PATH "${CMAKE_INSTALL_PREFIX}/${KELMO_INSTALL_PROGRAM_DIR}/kelmo")
set(KELMO_COMMAND_PATH "${CMAKE_INSTALL_PREFIX}/${KELMO_INSTALL_COMMAND_DIR}/kelmo")
configure_file(${_kelmo_packaging}/kelmo.sh.in ${_kelmo_staged}/kelmo @ONLY)
configure_file(${_kelmo_packaging}/kelmo.desktop.in ${_kelmo_staged}/kelmo.desktop @ONLY)
configure_file(${_kelmo_packaging}/kelmo-watch.desktop.in ${_kelmo_staged}/kelmo-watch.desktop @ONLY)

# Debian wants the man page and the changelog compressed with gzip -9n: no file name and no
# time stamp inside, so their bytes do not depend on where or when they were built.
find_program(KELMO_GZIP gzip)
if(NOT KELMO_GZIP)
    message(FATAL_ERROR "gzip not found: it compresses the man page and the changelog")
endif()
set(_kelmo_gzipped)
foreach(pair "kelmo.6;kelmo.6.gz" "kelmo-replay.6;kelmo-replay.6.gz" "changelog;changelog.gz")
    list(GET pair 0 _in)
    list(GET pair 1 _out)
    add_custom_command(OUTPUT ${_kelmo_staged}/${_out}
        COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" ${KELMO_GZIP}
            ${_kelmo_packaging}/${_in} ${_kelmo_staged}/${_out}
        DEPENDS ${_kelmo_packaging}/${_in}
        COMMENT "Compressing ${_in}"
        VERBATIM)
    list(APPEND _kelmo_gzipped ${_kelmo_staged}/${_out})
endforeach()
add_custom_target(kelmo_packaging_files ALL DEPENDS ${_kelmo_gzipped})

# Modes do not depend on the umask or on how the source was checked out.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS kelmo RUNTIME DESTINATION ${KELMO_INSTALL_PROGRAM_DIR})
install(TARGETS kelmo-replay RUNTIME DESTINATION ${KELMO_INSTALL_COMMAND_DIR})
# A stripped install (cpack strips) also drops the compiler's notes, as Debian's own builds do.
if(CMAKE_STRIP)
    foreach(_kelmo_program "${KELMO_INSTALL_PROGRAM_DIR}/kelmo" "${KELMO_INSTALL_COMMAND_DIR}/kelmo-replay")
        install(CODE "
            if(CMAKE_INSTALL_DO_STRIP)
                execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${_kelmo_program}\")
            endif()")
    endforeach()
endif()
install(PROGRAMS ${_kelmo_staged}/kelmo DESTINATION ${KELMO_INSTALL_COMMAND_DIR})
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Bitmap ${CMAKE_CURRENT_SOURCE_DIR}/fonts
    DESTINATION ${KELMO_INSTALL_DATA_DIR}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${_kelmo_staged}/kelmo.desktop ${_kelmo_staged}/kelmo-watch.desktop DESTINATION share/applications)
install(FILES ${_kelmo_packaging}/kelmo-mime.xml DESTINATION share/mime/packages RENAME kelmo.xml)
foreach(size 48 256)
    install(FILES ${_kelmo_packaging}/icons/kelmo-${size}.png
        DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME kelmo.png)
endforeach()
install(FILES ${_kelmo_staged}/kelmo.6.gz ${_kelmo_staged}/kelmo-replay.6.gz DESTINATION share/man/man6)
install(FILES ${_kelmo_packaging}/copyright ${_kelmo_staged}/changelog.gz
    DESTINATION ${KELMO_INSTALL_DOC_DIR})

# The Debian package. Its version is the release's: the package version and the release
# number kept beside this file (tools/lib/build_facts.sh reads them the same way for the
# other artifacts).
file(READ ${_kelmo_packaging}/release-number _kelmo_release_number)
string(STRIP "${_kelmo_release_number}" _kelmo_release_number)
if(NOT _kelmo_release_number MATCHES "^[0-9]+$")
    message(FATAL_ERROR "packaging/release-number: not a number: '${_kelmo_release_number}'")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelmo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}.${_kelmo_release_number})
set(CPACK_PACKAGE_CONTACT "Kelmo developers <kelmo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${_kelmo_packaging}/description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # kelmo_2.2.1_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# On a Wayland desktop whose compositor draws no title bars (GNOME, weston), SDL draws the
# window's own through libdecor, which needs one of its plugins to draw anything at all.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1")
# A cross build is packaged for the machine it was built for, not for this one
# (cpack-config.cmake has dpkg-shlibdeps look at that architecture's libraries).
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON) # md5sums 0644, as dpkg-deb makes it
# cpack-config.cmake refuses a package whose program would look for its data elsewhere.
set(CPACK_PROJECT_CONFIG_FILE ${_kelmo_packaging}/cpack-config.cmake)
set(CPACK_KELMO_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_KELMO_DATA_DIR "${KELMO_DATA_DIR}")
include(CPack)
