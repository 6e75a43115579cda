# The registration screens' tests: a loopback back end for the account calls, and a Java VM
# with the host's stand-ins, so page views reach the helper class and a picked photo arrives
# through the activity's native picker result, as on the device.
target_link_libraries(${target} PRIVATE game_test_support testbackend)
include("${CMAKE_SOURCE_DIR}/tests/game/HostJavaStandIns.cmake")
include("${CMAKE_SOURCE_DIR}/tests/MesaLeakCheck.cmake")
# The avatar step's desktop picks go through the desktop host's file chooser.
target_link_libraries(${target} PRIVATE host_desktop)
