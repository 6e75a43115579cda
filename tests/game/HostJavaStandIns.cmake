# A game test program that starts a real Java VM with stand-ins of the host's classes: the
# helper class of the platform's bridge tests (its source is shared, compiled again here) and
# the host activity of the picture picker. Include it from an area's extra.cmake; the classes'
# folder reaches the tests as PENNIVO_TEST_JAVA_CLASSPATH.
find_package(JNI REQUIRED COMPONENTS JVM)
find_package(Java REQUIRED COMPONENTS Development)
set(host_java_classes "${CMAKE_CURRENT_BINARY_DIR}/${target}-java")
set(host_java_sources
    "${CMAKE_SOURCE_DIR}/tests/platform/host_bridge/java/com/quorvane/helpers/AndroidBridge.java"
    "${CMAKE_SOURCE_DIR}/tests/game/app/java/com/quorvane/pennivo/AppActivity.java")
set(host_java_stamp "${host_java_classes}/compiled.stamp")
add_custom_command(
  OUTPUT "${host_java_stamp}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${host_java_classes}"
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -d "${host_java_classes}" ${host_java_sources}
  COMMAND ${CMAKE_COMMAND} -E touch "${host_java_stamp}"
  DEPENDS ${host_java_sources}
  COMMENT "Compiling the Java stand-ins of the host for ${target}"
  VERBATIM)
add_custom_target(${target}_java DEPENDS "${host_java_stamp}")
add_dependencies(${target} ${target}_java)
target_link_libraries(${target} PRIVATE ${JAVA_JVM_LIBRARY})
target_include_directories(${target} PRIVATE ${JNI_INCLUDE_DIRS})
target_compile_definitions(${target} PRIVATE PENNIVO_TEST_JAVA_CLASSPATH="${host_java_classes}")
