# A bare SDL2 page over the same libraries, drawing the same tiles: the floor the game's
# CPU in the browser is measured against (bench/web.sh).
add_executable(kelmo_web_bare ${CMAKE_SOURCE_DIR}/bench/web_bare.cpp)
set_target_properties(kelmo_web_bare PROPERTIES SUFFIX ".js")
target_include_directories(kelmo_web_bare PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(kelmo_web_bare PRIVATE SDL2::SDL2 kelmo_web_page_canvas)
target_link_options(kelmo_web_bare PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O3> -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_FUNCTIONS=_main,_kelmo_frames,_kelmo_picture_width,_kelmo_picture_height,_kelmo_canvas_multiple
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/Bitmap/tetblock.bmp@/Bitmap/tetblock.bmp")
