# The client's tests talk to the loopback test back end.
target_link_libraries(${target} PRIVATE testbackend)

# The list workers and the refresh queue are run under ThreadSanitizer in a build with
# PENNIVO_TSAN=ON; the label "tsan" picks these tests there (ctest -L tsan). This script runs
# after the area's own label script and replaces its labels with the same ones plus "tsan".
set(client_tsan_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_tsan_labels.cmake")
file(WRITE "${client_tsan_script}"
     "if(${target}_TESTS)\n"
     "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"game;${area};tsan\")\n"
     "endif()\n")
cmake_language(EVAL CODE
  "cmake_language(DEFER CALL set_property DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES [[${client_tsan_script}]])")
