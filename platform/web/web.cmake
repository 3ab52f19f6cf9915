# The web build (emscripten): kelmo.js, kelmo.wasm and kelmo.data, which holds Bitmap/ and
# the font at the paths the game reads. tools/web/build.sh puts them in a folder with the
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
    # emscripten optimises the wasm and minifies the JS.
    $<$<NOT:$<CONFIG:Debug>>:-O3>
)

set_target_properties(kelmo PROPERTIES SUFFIX ".js")
target_link_options(kelmo PRIVATE ${KELMO_WEB_LINK_OPTIONS}
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/Bitmap@/Bitmap"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/fonts/unifont-ascii.otf@/fonts/unifont-ascii.otf")
# The link packs the whole of Bitmap/, so it is done again when any file there changes.
file(GLOB kelmoWebImages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Bitmap/*)
set_property(TARGET kelmo APPEND PROPERTY LINK_DEPENDS ${kelmoWebImages} ${CMAKE_SOURCE_DIR}/fonts/unifont-ascii.otf)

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
