# The host-bridge tests start a real Java VM with stand-ins of the host's classes.
include("${CMAKE_SOURCE_DIR}/tests/game/HostJavaStandIns.cmake")
# The start-up tests point the back-end client at a loopback test back end.
target_link_libraries(${target} PRIVATE testbackend)
target_compile_definitions(${target} PRIVATE PENNIVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The desktop host's launch makes the game's application object through the host's factory.
target_link_libraries(${target} PRIVATE host_desktop)
