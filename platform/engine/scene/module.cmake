# Text: FreeType measures and renders glyphs; rapidjson (header-only) reads the font fallback file.
engine_module(scene USES base io events render)
find_package(Freetype REQUIRED)
target_link_libraries(engine_scene PUBLIC Freetype::Freetype)
