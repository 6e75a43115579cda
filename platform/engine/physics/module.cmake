# physics: rigid bodies, shapes and contacts over Chipmunk2D 7 (Debian libchipmunk-dev).
engine_module(physics USES base events scene)
find_path(CHIPMUNK_INCLUDE_DIR chipmunk/chipmunk.h REQUIRED)
find_library(CHIPMUNK_LIBRARY chipmunk REQUIRED)
target_include_directories(engine_physics PUBLIC "${CHIPMUNK_INCLUDE_DIR}")
target_link_libraries(engine_physics PUBLIC "${CHIPMUNK_LIBRARY}")
