# ui/WebView: pages are laid out by litehtml (Debian liblitehtml-dev, which ships a CMake
# package but no pkg-config file; its shared target names no include folder) and painted by
# cairo with FreeType fonts (libcairo2-dev, through pkg-config). Markup is measured first with
# gumbo, the HTML parser litehtml itself uses (libgumbo-dev); gzip and deflate answers are
# decoded with zlib (zlib1g-dev).
engine_module(ui USES base events network render scene actions director)
find_package(litehtml REQUIRED)
find_path(PENNIVO_LITEHTML_INCLUDE litehtml.h PATH_SUFFIXES litehtml REQUIRED)
pkg_check_modules(PENNIVO_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft)
pkg_check_modules(PENNIVO_GUMBO REQUIRED IMPORTED_TARGET gumbo)
find_package(ZLIB REQUIRED)
target_include_directories(engine_ui SYSTEM PRIVATE "${PENNIVO_LITEHTML_INCLUDE}" "${PENNIVO_LITEHTML_INCLUDE}/..")
target_link_libraries(engine_ui PRIVATE litehtml PkgConfig::PENNIVO_CAIRO PkgConfig::PENNIVO_GUMBO ZLIB::ZLIB)
