# The host-bridge tests start a real Java VM with stand-ins of the host's classes: the helper
# class the platform's bridge tests use (its source is shared, compiled again here) and the
# host activity of the picture picker.
find_package(JNI REQUIRED COMPONENTS JVM)
find_package(Java REQUIRED COMPONENTS Development)
set(app_java_classes "${CMAKE_CURRENT_BINARY_DIR}/${target}-java")
set(app_java_sources
    "${CMAKE_SOURCE_DIR}/tests/platform/host_bridge/java/com/quorvane/helpers/AndroidBridge.java"
    "${dir}/java/com/quorvane/pennivo/AppActivity.java")
set(app_java_stamp "${app_java_classes}/compiled.stamp")
add_custom_command(
  OUTPUT "${app_java_stamp}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${app_java_classes}"
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -d "${app_java_classes}" ${app_java_sources}
  COMMAND ${CMAKE_COMMAND} -E touch "${app_java_stamp}"
  DEPENDS ${app_java_sources}
  COMMENT "Compiling the Java stand-ins of the host for ${target}"
  VERBATIM)
add_custom_target(${target}_java DEPENDS "${app_java_stamp}")
add_dependencies(${target} ${target}_java)
target_link_libraries(${target} PRIVATE ${JAVA_JVM_LIBRARY})
target_compile_definitions(${target} PRIVATE PENNIVO_TEST_JAVA_CLASSPATH="${app_java_classes}")
# The start-up tests point the back-end client at a loopback test back end.
target_link_libraries(${target} PRIVATE testbackend)
target_compile_definitions(${target} PRIVATE PENNIVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
