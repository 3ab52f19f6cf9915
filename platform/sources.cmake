# Sources of the SDL2 kit, kept here so platform changes stay inside platform/.
set(KELMO_SDL_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/frame_log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frame_pacer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_decode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl_images.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl_input.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sdl_window.cpp
)
if(WIN32)
    list(APPEND KELMO_SDL_SOURCES ${CMAKE_CURRENT_LIST_DIR}/single_instance_windows.cpp
        ${CMAKE_CURRENT_LIST_DIR}/regular_file_windows.cpp)
else()
    list(APPEND KELMO_SDL_SOURCES ${CMAKE_CURRENT_LIST_DIR}/single_instance_posix.cpp
        ${CMAKE_CURRENT_LIST_DIR}/regular_file_posix.cpp)
endif()

# Where an installed game keeps its font; a game run from its own folder finds the font
# beside the program first.
set(KELMO_DATA_DIR "${CMAKE_INSTALL_PREFIX}/share/games/kelmo" CACHE PATH "Folder of the installed game's data")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/sdl_text.cpp
    PROPERTIES COMPILE_DEFINITIONS "KELMO_DATA_DIR=\"${KELMO_DATA_DIR}\"")
