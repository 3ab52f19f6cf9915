# The web build (emscripten): kelmo.js, kelmo.wasm and kelmo.data, which holds Bitmap/ and
# the text atlas at the paths the game reads. tools/web/build.sh puts them in a folder with the
# page and the licences. Included from the top-level CMakeLists.txt under emscripten.
set(KELMO_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})

set(KELMO_WEB_LINK_OPTIONS
    -sENVIRONMENT=web
    # The game allocates nothing in its loop; growth only spares a guess at start-up.
    -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_FUNCTIONS=_main,_kelmo_frames,_kelmo_presents,_kelmo_picture_width,_kelmo_picture_height,_kelmo_canvas_multiple,_kelmo_play,_kelmo_watch,_kelmo_stop,_kelmo_recording_flush,_kelmo_replay_of_journal,_kelmo_replay_link,_kelmo_watch_frame,_kelmo_watch_seek,_kelmo_replay_size_cap,_kelmo_replay_link_cap
    # The page is ours (platform/web/index.html); without emscripten's HTML shell the JS
    # loads into the global Module the page sets up.
    -sINVOKE_RUN=1
    # CMake passes the compile optimisation to the compiler only; the link step is where
    # emscripten optimises the wasm and minifies the JS. For size: every first visit
    # downloads it, and the frame costs the same (bench/README.md).
    $<$<NOT:$<CONFIG:Debug>>:-Oz>
    # The game allocates at start-up only: the small allocator serves that.
    -sMALLOC=emmalloc
    -sGL_TRACK_ERRORS=0
    -sSUPPORT_LONGJMP=0
)

# The page's data, which every first visit downloads: the pictures under their own names,
# each as the smaller of itself and a PNG (tools/make_assets.py --web-data), and the text
# atlas drawn from the font (tools/make_atlas.py), both the same bytes on every build. The
# font's own tools need the system's Python, where Debian's fontTools lives.
set(KELMO_PYTHON /usr/bin/python3 CACHE FILEPATH "The Python that runs the web data's tools (with fontTools)")
set(KELMO_WEB_DATA ${CMAKE_BINARY_DIR}/web-data)
# The whole of Bitmap/, so the data is made again when any file there changes.
file(GLOB KELMO_PICTURE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Bitmap/*)
list(TRANSFORM KELMO_PICTURE_SOURCES REPLACE "^${CMAKE_SOURCE_DIR}/Bitmap/" "${KELMO_WEB_DATA}/Bitmap/"
    OUTPUT_VARIABLE KELMO_WEB_PICTURES)
add_custom_command(OUTPUT ${KELMO_WEB_PICTURES}
    COMMAND ${KELMO_PYTHON} ${CMAKE_SOURCE_DIR}/tools/make_assets.py ${CMAKE_SOURCE_DIR}/Bitmap
        --web-data ${KELMO_WEB_DATA}/Bitmap
    DEPENDS ${KELMO_PICTURE_SOURCES} ${CMAKE_SOURCE_DIR}/tools/make_assets.py VERBATIM)
add_custom_command(OUTPUT ${KELMO_WEB_DATA}/fonts/unifont-ascii.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELMO_WEB_DATA}/fonts
    COMMAND ${KELMO_PYTHON} ${CMAKE_SOURCE_DIR}/tools/make_atlas.py ${CMAKE_SOURCE_DIR}/fonts/unifont-ascii.otf
        ${KELMO_WEB_DATA}/fonts/unifont-ascii.png
    DEPENDS ${CMAKE_SOURCE_DIR}/fonts/unifont-ascii.otf ${CMAKE_SOURCE_DIR}/tools/make_atlas.py
        ${CMAKE_SOURCE_DIR}/tools/make_assets.py VERBATIM)
add_custom_target(kelmo_web_data DEPENDS ${KELMO_WEB_PICTURES} ${KELMO_WEB_DATA}/fonts/unifont-ascii.png)

set_target_properties(kelmo PROPERTIES SUFFIX ".js")
add_dependencies(kelmo kelmo_web_data)
target_link_options(kelmo PRIVATE ${KELMO_WEB_LINK_OPTIONS}
    "SHELL:--preload-file ${KELMO_WEB_DATA}/Bitmap@/Bitmap"
    "SHELL:--preload-file ${KELMO_WEB_DATA}/fonts/unifont-ascii.png@/fonts/unifont-ascii.png")
set_property(TARGET kelmo APPEND PROPERTY LINK_DEPENDS ${KELMO_WEB_PICTURES} ${KELMO_WEB_DATA}/fonts/unifont-ascii.png)

# The golden traces through the web build of kelmo-replay, run by node (emscripten's
# emulator for this build): ctest in this build folder, as tools/web/test.sh does. Node reads
# the pad script from standard input, and the exit code must come back to ctest.
target_link_options(kelmo-replay PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O3> -sENVIRONMENT=node -sEXIT_RUNTIME=1
    # Emscripten 3.1.6 fetches the wasm asynchronously with fetch() when there is one, and
    # Node.js 18 and later have one that takes no file paths.
    -sWASM_ASYNC_COMPILATION=0)
if(NOT BUILD_TESTING) # the whole test suite needs GoogleTest, which the web build lacks
    enable_testing()
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/traces ${CMAKE_BINARY_DIR}/web-traces)
endif()
