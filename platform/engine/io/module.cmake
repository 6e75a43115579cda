# io: XML property lists are parsed and written with tinyxml2.
engine_module(io USES base)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
target_link_libraries(engine_io PUBLIC PkgConfig::TINYXML2)
