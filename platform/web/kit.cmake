# The kit in a browser tab, included from platform/CMakeLists.txt under emscripten: the
# desktop kit's images, text and input, with a frame loop that the browser drives. It is
# the same kelmo_sdl library the program links on the desktop.

# The static builds of SDL2_image and SDL2_ttf export only their ...-static targets.
foreach(lib SDL2 SDL2_image SDL2_ttf)
    if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
        add_library(${lib}::${lib} INTERFACE IMPORTED)
        set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
    endif()
endforeach()

add_library(kelmo_sdl STATIC
    ${CMAKE_CURRENT_LIST_DIR}/../image_decode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../pass_clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../regular_file_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../sdl_images.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../sdl_input.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../sdl_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../sdl_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/web_kit.cpp
)
target_include_directories(kelmo_sdl PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kelmo_sdl PUBLIC kelmo_kit_common SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf SDL2::SDL2)
