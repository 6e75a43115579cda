# ui/WebView: pages are laid out by litehtml (Debian liblitehtml-dev, which ships a CMake
# package but no pkg-config file; its shared target names no include folder) and painted by
# cairo with FreeType fonts (libcairo2-dev, through pkg-config).
find_package(litehtml REQUIRED)
find_path(PENNIVO_LITEHTML_INCLUDE litehtml.h PATH_SUFFIXES litehtml REQUIRED)
pkg_check_modules(PENNIVO_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft)
target_include_directories(engine SYSTEM PRIVATE "${PENNIVO_LITEHTML_INCLUDE}" "${PENNIVO_LITEHTML_INCLUDE}/..")
target_link_libraries(engine PRIVATE litehtml PkgConfig::PENNIVO_CAIRO)
