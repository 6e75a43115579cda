# The web view's tests serve pages from the loopback test back end and read the view's
# pixels through the GL renderer (the render tests' support header).
target_link_libraries(${target} PRIVATE testbackend)
target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests/engine/render")
include("${CMAKE_SOURCE_DIR}/tests/MesaLeakCheck.cmake")
# Compressed answers are made with zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(${target} PRIVATE ZLIB::ZLIB)
