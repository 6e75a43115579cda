# audio: the SDL2_mixer backend (Debian libsdl2-dev, libsdl2-mixer-dev). Without them the
# engine still builds and only the null backend plays.
engine_module(audio USES base io)
pkg_check_modules(PENNIVO_SDL_MIXER QUIET IMPORTED_TARGET sdl2 SDL2_mixer)
if(PENNIVO_SDL_MIXER_FOUND)
  target_link_libraries(engine_audio PUBLIC PkgConfig::PENNIVO_SDL_MIXER)
  target_compile_definitions(engine_audio PUBLIC PENNIVO_HAVE_SDL_MIXER=1)
else()
  message(STATUS "SDL2 / SDL2_mixer not found: the SDL2_mixer audio backend is left out")
endif()
