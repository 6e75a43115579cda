# Pictures and text: libpng and libjpeg decode and encode pictures, FreeType measures and
# renders glyphs; rapidjson (header-only) reads the font fallback file.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
target_link_libraries(engine PUBLIC PNG::PNG JPEG::JPEG Freetype::Freetype)
