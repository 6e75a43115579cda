# The registration screens' tests: a loopback back end for the account calls, and a Java VM
# with the host's stand-ins, so page views reach the helper class and a picked photo arrives
# through the activity's native picker result, as on the device.
target_link_libraries(${target} PRIVATE game_test_support testbackend)
find_package(JNI REQUIRED COMPONENTS JVM)
find_package(Java REQUIRED COMPONENTS Development)
set(register_java_classes "${CMAKE_CURRENT_BINARY_DIR}/${target}-java")
set(register_java_sources
    "${CMAKE_SOURCE_DIR}/tests/platform/host_bridge/java/com/quorvane/helpers/AndroidBridge.java"
    "${CMAKE_SOURCE_DIR}/tests/game/app/java/com/quorvane/pennivo/AppActivity.java")
set(register_java_stamp "${register_java_classes}/compiled.stamp")
add_custom_command(
  OUTPUT "${register_java_stamp}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${register_java_classes}"
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -d "${register_java_classes}" ${register_java_sources}
  COMMAND ${CMAKE_COMMAND} -E touch "${register_java_stamp}"
  DEPENDS ${register_java_sources}
  COMMENT "Compiling the Java stand-ins of the host for ${target}"
  VERBATIM)
add_custom_target(${target}_java DEPENDS "${register_java_stamp}")
add_dependencies(${target} ${target}_java)
target_link_libraries(${target} PRIVATE ${JAVA_JVM_LIBRARY})
target_include_directories(${target} PRIVATE ${JNI_INCLUDE_DIRS})
target_compile_definitions(${target} PRIVATE PENNIVO_TEST_JAVA_CLASSPATH="${register_java_classes}")
include("${CMAKE_SOURCE_DIR}/tests/MesaLeakCheck.cmake")
