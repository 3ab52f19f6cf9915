// SDL's browser audio calls two of emscripten's JavaScript helpers: one resumes the page's
// audio context at the first key, click or touch (browsers start it suspended), the other
// calls the program back for every buffer. Only emscripten's own SDL2 port asks for them;
// with SDL2 built from Debian's source this entry does, and web.cmake has it included.
mergeInto(LibraryManager.library, {
    kelmo_sdl_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
    kelmo_sdl_audio_helpers: function() {},
});
