# Sources of the kit in a browser, included from platform/sources.cmake under emscripten:
# the desktop kit's images, text and input, with a frame loop the browser drives.
set(KELMO_SDL_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../pass_clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../sdl_images.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../sdl_input.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../sdl_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/web_kit.cpp
)

# The static builds of SDL2_image and SDL2_ttf export only their ...-static targets.
foreach(lib SDL2 SDL2_image SDL2_ttf)
    if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
        add_library(${lib}::${lib} INTERFACE IMPORTED)
        set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
    endif()
endforeach()
